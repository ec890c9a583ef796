#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A horizontal slider in a titled frame, bound either to a host parameter or to a property
// at the root of the state tree.
class LabeledSlider : public juce::GroupComponent, private juce::ValueTree::Listener
{
public:
    // Bound to a parameter; the slider takes the parameter's range, value and text.
    LabeledSlider (
        juce::RangedAudioParameter& parameter, juce::AudioProcessorValueTreeState& apvts, const juce::String& title);

    // Bound to a root property of the parameter state's tree, titled with its name; the
    // slider keeps its default range, 0 to 10.
    LabeledSlider (const juce::Identifier& property, juce::AudioProcessorValueTreeState& apvts);

    ~LabeledSlider() override;

    void resized() override;

    juce::Slider slider;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void setUpFrameAndSlider (const juce::String& title);

    juce::AudioProcessorValueTreeState& apvts;
    juce::String propertyName;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledSlider)
};
