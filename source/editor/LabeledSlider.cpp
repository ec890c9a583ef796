/*
 * A slider in a titled frame, bound one of two ways. It is either attached to a host parameter, or
 * tied to a property of the state tree's root that has the title's name. Only the second way
 * listens to the tree and writes into it.
 */
#include "editor/LabeledSlider.h"

LabeledSlider::LabeledSlider (juce::RangedAudioParameter& parameter, juce::AudioProcessorValueTreeState& parameterState,
    const juce::String& title) :
    apvts (parameterState),
    propertyName (title)
{
    setUpFrameAndSlider (title);
    attachment = std::make_unique<juce::SliderParameterAttachment> (parameter, slider, nullptr);
}

LabeledSlider::LabeledSlider (const juce::Identifier& property, juce::AudioProcessorValueTreeState& parameterState) :
    apvts (parameterState), propertyName (property.toString())
{
    setUpFrameAndSlider (propertyName);

    // The property is written only in the tree form; the parameter form leaves writing to its
    // attachment.
    slider.onValueChange = [this]
    {
        if (attachment == nullptr)
            apvts.state.setProperty (juce::Identifier (propertyName), slider.getValue(), nullptr);
    };

    // Listening to the root also reports changes from its children, so the name is checked when
    // the change arrives.
    apvts.state.addListener (this);
}

LabeledSlider::~LabeledSlider()
{
    // Only the property form added itself as a listener, so only it is removed.
    if (attachment == nullptr)
        apvts.state.removeListener (this);
}

void LabeledSlider::setUpFrameAndSlider (const juce::String& title)
{
    setText (title);
    setTextLabelPosition (juce::Justification::centredTop);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());
    addAndMakeVisible (slider);
    // The value is shown as a whole number.
    slider.setNumDecimalPlacesToDisplay (0);
}

void LabeledSlider::resized()
{
    slider.setBounds (getLocalBounds().reduced (10));
}

void LabeledSlider::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (attachment != nullptr || property.toString() != propertyName)
        return;

    // The root's value counts, whichever tree of the state changed; the slider's own
    // handler runs later and writes the same value back, which changes nothing.
    slider.setValue ((double)apvts.state.getProperty (property), juce::sendNotificationAsync);
}
