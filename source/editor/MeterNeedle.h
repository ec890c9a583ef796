#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace RVL
{
// A meter needle drawn over a meter face. It turns about a pivot below the component and
// eases towards its target value on its own timer; a product maps values to angles.
class MeterNeedle : public juce::Component, public juce::Timer
{
public:
    explicit MeterNeedle (juce::Colour needleColour);
    ~MeterNeedle() override;

    void paint (juce::Graphics& g) override;

    // The needle angle for a value, in radians: 0 points straight up, positive turns
    // clockwise.
    virtual float valueToAngle (float value) = 0;

    void timerCallback() override;

    juce::Colour colour;
    float currentValue = 0.0f;
    float targetValue = 1.0f; // the editor writes the unit's meter value here
    float smoothing = 0.15f; // share of the remaining distance covered per tick
    float thickness = 1.5f;

private:
    juce::Point<float> pivot() const;
    juce::Point<float> tip (float angle) const;

    // The part of the component that the needle at an angle covers.
    juce::Rectangle<int> areaOfNeedle (float angle) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterNeedle)
};
} // namespace RVL
