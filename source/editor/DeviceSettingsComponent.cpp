#include "editor/DeviceSettingsComponent.h"

namespace
{
// Display Brightness: the unit's knob index 7.
const juce::String brightnessParameterID = juce::String (7);
} // namespace

DeviceSettingsComponent::DeviceSettingsComponent (juce::AudioProcessorValueTreeState& parameterState) :
    apvts (parameterState)
{
    if (auto* brightness = apvts.getParameter (brightnessParameterID))
    {
        brightnessSlider = std::make_unique<LabeledSlider> (*brightness, apvts, "Brightness Screen & LED");
        addAndMakeVisible (*brightnessSlider);
    }
}

DeviceSettingsComponent::~DeviceSettingsComponent() = default;

void DeviceSettingsComponent::addSettingComponent (std::unique_ptr<juce::Component> component)
{
    addAndMakeVisible (*component);
    settingComponents.add (component.release());
}

void DeviceSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2f4f4f));
}

void DeviceSettingsComponent::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto* child : getChildren())
        box.items.add (juce::FlexItem (*child)
                           .withWidth (220.0f)
                           .withHeight (80.0f)
                           .withFlex (0.0f, 1.0f, 0.0f)
                           .withMargin (juce::FlexItem::Margin (10.0f, 0.0f, 0.0f, 10.0f)));

    // The same gap below the last control as above each one, so the last frame does not
    // touch the window's lower edge; on a low page the controls give up height for it.
    box.performLayout (getLocalBounds().withTrimmedBottom (10));
}
