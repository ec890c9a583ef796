#include "editor/ZVXMeterNeedle.h"

#include <cmath>

namespace RVL
{
ZVXMeterNeedle::ZVXMeterNeedle (juce::Colour needleColour) : MeterNeedle (needleColour)
{
    currentValue = 0.0f;
    targetValue = 0.0f;
    smoothing = 1.0f; // the unit's values arrive already smoothed; show each at once
}

float ZVXMeterNeedle::valueToAngle (float value)
{
    // The reading on the face, -20 .. 0 dB.
    const float reading = (value < -16000.0f || std::isnan (value)) ? -20.0f : juce::jmin (value, 0.0f) * 0.00125f;

    float position; // 0 at the left end of the scale, 1 at its 0 dB mark

    if (reading <= -9.0f)
    {
        position = 0.15f * juce::jlimit (0.0f, 1.0f, (reading + 20.0f) * 0.09090909f);
    }
    else if (reading <= -4.0f)
    {
        const juce::NormalisableRange<float> range (-9.0f, -4.0f, 0.001f, 1.0f);
        position = 0.15f + 0.2f * range.convertTo0to1 (reading);
    }
    else
    {
        const juce::NormalisableRange<float> range (-4.0f, 0.0f, 0.001f, 1.5f, false);
        position = 0.35f + 0.65f * range.convertTo0to1 (reading);
    }

    return position * 1.01876688f - 0.615998566f;
}
} // namespace RVL
