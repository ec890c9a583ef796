/*
 * Draws the override LED as a rounded square in the ledColourId colour, red unless changed, with a
 * faint dark outline.
 */
#include "editor/OverrideLED.h"

namespace RVL
{
OverrideLED::OverrideLED()
{
    setSize (10, 10);
    setColour (ledColourId, juce::Colour (0xffff0000));
}

void OverrideLED::paint (juce::Graphics& g)
{
    if (!isVisible())
        return;

    // The half-pixel inset keeps the outline's stroke inside the bounds.
    const juce::Rectangle<float> area (
        0.5f, 0.5f, (float)juce::jmax (getWidth() - 1, 0), (float)juce::jmax (getHeight() - 1, 0));

    g.setColour (findColour (ledColourId));
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)76));
    g.drawRoundedRectangle (area, 2.0f, 0.5f);
}
} // namespace RVL
