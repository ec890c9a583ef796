#pragma once

#include "interface/clap_extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <unordered_map>
#include <vector>

/*
    The processor's parameters as a CLAP host sees them, in the processor's order.

    A parameter whose ID is a decimal number keeps that number as its CLAP ID, so the host's
    automation refers to the same numbers as the processor; any other ID is hashed. Values
    cross the interface in the parameter's own range (a knob from 0 to 255 reads 0 to 255),
    and parameters whose values are whole numbers (switches, counts) are marked as stepped.

    Built once, after the processor; the table never changes and may be read from any thread.
*/
class ClapParameters
{
public:
    explicit ClapParameters (juce::AudioProcessor& processor);

    uint32_t count() const noexcept { return (uint32_t) entries.size(); }
    bool getInfo (uint32_t index, clap_param_info_t& info) const;

    // Null for an ID the processor does not have.
    juce::AudioProcessorParameter* find (clap_id id) const;
    clap_id idOf (int parameterIndex) const noexcept;

    static double toPlain (const juce::AudioProcessorParameter& parameter, float normalised);
    static float toNormalised (const juce::AudioProcessorParameter& parameter, double plain);

    bool getValue (clap_id id, double& plain) const;
    bool valueToText (clap_id id, double plain, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& plain) const;

private:
    static clap_id idFor (const juce::AudioProcessorParameter& parameter);
    // Switches, choices and whole-number parameters: their values are steps of one.
    static bool hasWholeNumberValues (const juce::AudioProcessorParameter& parameter);

    struct Entry
    {
        juce::AudioProcessorParameter* parameter;
        clap_id id;
    };

    std::vector<Entry> entries;
    std::unordered_map<clap_id, juce::AudioProcessorParameter*> byId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapParameters)
};
