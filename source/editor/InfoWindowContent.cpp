/*
 * Paints the message above an OK button. The button closes the window around it.
 */
#include "editor/InfoWindowContent.h"

InfoWindowContent::InfoWindowContent (juce::String messageToShow) : message (std::move (messageToShow))
{
    okButton = std::make_unique<juce::TextButton> ("ok");
    okButton->setButtonText ("OK");
    okButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
}

InfoWindowContent::~InfoWindowContent()
{
    okButton->removeListener (this);
}

void InfoWindowContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff30514c));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (15.0f));

    // Never squeezed sideways; what does not fit in the text area is cut, also when the
    // message holds more line breaks than fit.
    const juce::Rectangle<int> textArea (24, 28, getWidth() - 48, getHeight() - 96);
    // The area leaves 96 pixels below the text, which holds the button's 24-pixel row 44 pixels
    // above the bottom edge.
    g.reduceClipRegion (textArea);
    g.drawFittedText (message, textArea, juce::Justification::centredTop, 6, 1.0f);
}

void InfoWindowContent::resized()
{
    // The 78-pixel button is centred by moving it left by half its width, 39 pixels.
    okButton->setBounds (getWidth() / 2 - 39, getHeight() - 44, 78, 24);
}

void InfoWindowContent::buttonClicked (juce::Button* button)
{
    if (button != okButton.get())
        return;

    // The enclosing window decides what closing means; an InfoWindow deletes itself, and this
    // content with it.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->closeButtonPressed();
}
