#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A combo box in a titled frame, bound to a host parameter. The parameter's value picks an
// item among those present when it changes.
class LabeledComboBox : public juce::GroupComponent
{
public:
    LabeledComboBox (const juce::String& title, juce::RangedAudioParameter& parameter);
    ~LabeledComboBox() override;

    void resized() override;

    // Selects the item of the parameter's value among the items present now: for the owner
    // to call once it has filled the list.
    void showParameterValue();

    juce::ComboBox comboBox;

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledComboBox)
};
