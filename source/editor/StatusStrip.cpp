/*
 * Paints one line of status: coloursFor maps the state to a background and a text colour,
 * setStatus stores the state and text and repaints only when either has changed, and paint fills
 * the background, then draws the text centred between 8-pixel margins, ending in an ellipsis when
 * too long.
 */
#include "editor/StatusStrip.h"

namespace
{
struct StripColours
{
    juce::Colour background;
    juce::Colour text;
};

// Any other state draws nothing: no background and fully transparent text.
StripColours coloursFor (int state)
{
    switch (state)
    {
        case StatusStrip::connected:
            return { juce::Colour (0xffffffff), juce::Colour (0xff000000) };
        case StatusStrip::searching:
            return { juce::Colour (0xffffd54f), juce::Colour (0xff000000) };
        case StatusStrip::noConnection:
            return { juce::Colour (0xffd32f2f), juce::Colour (0xffffffff) };
        default:
            return {};
    }
}
} // namespace

StatusStrip::StatusStrip() = default;

StatusStrip::~StatusStrip() = default;

void StatusStrip::setStatus (int newState, const juce::String& newText)
{
    if (newState == state && newText == text)
        return;

    state = newState;
    text = newText;
    repaint();
}

void StatusStrip::paint (juce::Graphics& g)
{
    const auto colours = coloursFor (state);

    if (! colours.background.isTransparent())
        g.fillAll (colours.background);

    g.setColour (colours.text);
    // The font height follows the strip: a 30-pixel strip gives 21-pixel text.
    g.setFont (juce::Font (0.7f * (float) getHeight()));
    // jmax keeps the box's width at zero, not negative, on a strip under 16 pixels wide.
    g.drawText (text,
                juce::Rectangle<int> (8, 0, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight())),
                juce::Justification::centred,
                true);
}
