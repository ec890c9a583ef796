#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Service
{
// Keeps the sound settings as named preset files in the user's documents folder and recalls
// them. A preset is the state tree without the bookkeeping of the unit link (which unit, how
// it was found, the connection, the raw reports) and without the two parameters that are not
// automatable; on load those are taken from the running state, so a preset never changes the
// unit the plug-in talks to. Message thread only.
//
// A preset name is a path below the preset folder with "/" between folder levels and without
// the extension, e.g. "Live/Drums".
class PresetManager : public juce::ValueTree::Listener
{
public:
    // Runs the function that sets the loaded values, as the owner of the parameters wants a
    // load to set them.
    using ValueLoad = std::function<void (const std::function<void()>& setValues)>;

    PresetManager (juce::AudioProcessorValueTreeState& parameterState,
                   const juce::String& companyFolderName,
                   const juce::String& productFolderName,
                   ValueLoad valueLoad);
    ~PresetManager() override;

    // Writes the current state as the named preset and makes it the current one. A refused
    // name writes nothing, and a failed write leaves any earlier file intact; either way the
    // current preset stays as it was and the result says why, in words for the user.
    juce::Result savePreset (const juce::String& name);

    // Replaces the state by the preset. A refused name, a missing or unreadable file, anything
    // but a regular file, or a document of another kind changes nothing.
    void loadPreset (const juce::String& name);

    // The names of all presets below the preset folder, in natural order.
    juce::StringArray getAllPresets() const;

    // The preset's file, or an empty juce::File for a refused name (see whyNameIsRefused).
    juce::File getPresetFile (const juce::String& name) const;

    static const juce::Array<juce::Identifier>& getExcludedProperties();
    static const juce::Array<juce::Identifier>& getExcludedChildTypes();

    static void removeManualOverrides (juce::ValueTree& tree);
    static void removeUnautomatableParameters (juce::ValueTree& tree,
                                               juce::AudioProcessorValueTreeState& parameterState);
    static void copyUnautomatableParameters (juce::ValueTree& loaded,
                                             const juce::ValueTree& running,
                                             juce::AudioProcessorValueTreeState& parameterState);

    // The current preset's name, bound to the state's presetName property.
    juce::Value currentPreset;

    const juce::File presetFolder;
    const juce::String presetExtension { "fxb" };

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    juce::ValueTree takeFoundUnits();

    // Why the name cannot be a preset, in words for the user, or an empty text when it can:
    // it must lie inside the preset folder, also once links on the way are resolved, and fit
    // the file system's limits.
    juce::String whyNameIsRefused (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& parameters;
    const ValueLoad loadValues;
    const juce::Identifier presetNameProperty { "presetName" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace Service
