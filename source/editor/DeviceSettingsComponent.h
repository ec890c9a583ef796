#pragma once

#include "editor/LabeledSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The settings page: the unit's display brightness, and the controls the editor adds,
// stacked from the top and centred across the page.
class DeviceSettingsComponent : public juce::Component
{
public:
    explicit DeviceSettingsComponent (juce::AudioProcessorValueTreeState& apvts);
    ~DeviceSettingsComponent() override;

    // Shows the component below the others and keeps it for the page's lifetime.
    void addSettingComponent (std::unique_ptr<juce::Component> component);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<LabeledSlider> brightnessSlider;
    juce::OwnedArray<juce::Component> settingComponents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSettingsComponent)
};
