#pragma once

#include "editor/MeterNeedle.h"

namespace RVL
{
// The needle of the product's gain-reduction meter. Its value is the unit's meter value:
// 0 and above rest at the right end of the scale (reading 0 dB), -16000 and below at the
// left end (reading -20 dB), 800 units per dB. The scale is drawn in three pieces that
// meet at -9 and -4 dB.
class ZVXMeterNeedle : public MeterNeedle
{
public:
    explicit ZVXMeterNeedle (juce::Colour needleColour);

    float valueToAngle (float value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVXMeterNeedle)
};
} // namespace RVL
