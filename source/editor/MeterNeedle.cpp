#include "editor/MeterNeedle.h"

#include <cmath>

namespace RVL
{
MeterNeedle::MeterNeedle (juce::Colour needleColour) : colour (needleColour)
{
    startTimer (110);
}

MeterNeedle::~MeterNeedle() = default;

// Only a needle that moves is drawn again, and only where it was and where it goes, so a
// still needle costs nothing and a moving one leaves the face beneath it alone.
void MeterNeedle::timerCallback()
{
    const auto shownAngle = valueToAngle (currentValue);
    currentValue += (targetValue - currentValue) * smoothing;
    const auto angle = valueToAngle (currentValue);

    if (angle != shownAngle)
        repaint (areaOfNeedle (shownAngle).getUnion (areaOfNeedle (angle)));
}

// The pivot lies below the component, so only the upper part of the needle shows.
juce::Point<float> MeterNeedle::pivot() const
{
    return { (float)getWidth() * 0.5f, (float)getHeight() * 1.3f };
}

juce::Point<float> MeterNeedle::tip (float angle) const
{
    const auto length = (float)getHeight() * 1.13f;
    return pivot() + juce::Point<float> (std::sin (angle) * length, -std::cos (angle) * length);
}

juce::Rectangle<int> MeterNeedle::areaOfNeedle (float angle) const
{
    // Room for the stroke's width, its smoothed edge and the shadow one pixel off.
    return juce::Rectangle<float> (pivot(), tip (angle))
        .expanded (thickness + 2.0f)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

void MeterNeedle::paint (juce::Graphics& g)
{
    const auto [pivotX, pivotY] = pivot();
    const auto [tipX, tipY] = tip (valueToAngle (currentValue));

    const auto stroke = [&g] (float x1, float y1, float x2, float y2, float width)
    {
        juce::Path line;
        line.startNewSubPath (x1, y1);
        line.lineTo (x2, y2);
        g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    g.setColour (colour);
    g.setOpacity (0.9f);
    stroke (pivotX, pivotY, tipX, tipY, thickness);

    // A faint shadow one pixel to the right and down, drawn over the needle.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)76));
    stroke (pivotX + 1.0f, pivotY + 1.0f, tipX + 1.0f, tipY + 1.0f, thickness * 0.8f);
}
} // namespace RVL
