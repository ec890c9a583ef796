#include "editor/MeterNeedle.h"

#include <cmath>

namespace RVL
{
MeterNeedle::MeterNeedle (juce::Colour needleColour) : colour (needleColour)
{
    startTimer (110);
}

MeterNeedle::~MeterNeedle() = default;

void MeterNeedle::timerCallback()
{
    currentValue += (targetValue - currentValue) * smoothing;
    repaint();
}

void MeterNeedle::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // The pivot lies below the component, so only the upper part of the needle shows.
    const auto pivotX = w * 0.5f;
    const auto pivotY = h * 1.3f;
    const auto length = h * 1.13f;
    const auto angle = valueToAngle (currentValue);
    const auto tipX = pivotX + std::sin (angle) * length;
    const auto tipY = pivotY - std::cos (angle) * length;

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
