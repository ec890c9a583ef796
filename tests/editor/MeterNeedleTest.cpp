/*
 * Checks the needle classes and the meter face: the angle the ZVX needle gives each reading along
 * its sweep, and that this angle never falls as the value grows; how the base needle eases its
 * current value toward its target on each timer tick, while the ZVX needle gets there on its first
 * moving tick; where the needle and its shadow are drawn; and how the meter component stretches
 * its face picture, averaging it when shown smaller. Timer ticks come either from calling
 * timerCallback directly or from pumping the message loop.
 */
#include "editor/MeterNeedle.h"
#include "editor/VUMeterComponent.h"
#include "editor/ZVXImageManager.h"
#include "editor/ZVXMeterNeedle.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A needle whose angle is its value, to watch the base class move it.
class LinearNeedle : public RVL::MeterNeedle
{
public:
    // The colour is unused by these checks except for drawing, where the test sets it again.
    LinearNeedle() : RVL::MeterNeedle (juce::Colours::red) { }

    // With the identity mapping, currentValue reads directly as the angle the base class draws.
    float valueToAngle (float value) override { return value; }
};

// The angles for reading 0 and reading -20, the two ends of the sweep the cases below rely on.
constexpr float rightEnd = 0.4027683f;
constexpr float leftEnd = -0.615998566f;
} // namespace

TEST (MeterNeedleTest, ZVXAnglesAlongTheScale)
{
    RVL::ZVXMeterNeedle needle (juce::Colours::white);

    // Values are 800 per reading unit: -7200 / 800 = -9. Anything above 0 stays at the right end,
    // and anything below -16000, minus infinity and NaN stay at the left end.
    const std::pair<float, float> cases[] = {
        { 0.0f, rightEnd }, // reading 0: the right end of the sweep
        { 500.0f, rightEnd }, // above 0 reads as 0
        { 1.0e9f, rightEnd },
        { -800.0f, 0.1706803f }, // reading -1
        { -1600.0f, -0.0253077f }, // reading -2
        { -3200.0f, -0.2594301f }, // reading -4, p = 0.35
        { -7200.0f, -0.4631835f }, // reading -9, p = 0.15
        { -16000.0f, leftEnd }, // reading -20
        { -20000.0f, leftEnd },
        { -std::numeric_limits<float>::infinity(), leftEnd },
        { std::numeric_limits<float>::quiet_NaN(), leftEnd },
    };

    // The tolerance of 2e-6 allows for float rounding in the mapping only.
    for (const auto& [value, angle] : cases)
        EXPECT_NEAR (needle.valueToAngle (value), angle, 2.0e-6f) << value;

    // A value of -1 lands just inside the right end, so the mapping has no flat step next to 0.
    EXPECT_LT (needle.valueToAngle (-1.0f), rightEnd);
    EXPECT_GT (needle.valueToAngle (-1.0f), rightEnd - 0.001f);
}

TEST (MeterNeedleTest, ZVXAngleNeverFallsAsTheValueGrows)
{
    RVL::ZVXMeterNeedle needle (juce::Colours::white);
    // Starts inside the region clamped to the left end, and the loop ends past 0, so both clamps
    // and the whole scale are crossed.
    float previous = needle.valueToAngle (-17000.0f);

    for (float value = -17000.0f; value <= 1000.0f; value += 7.0f)
    {
        const auto angle = needle.valueToAngle (value);
        ASSERT_GE (angle, previous) << value;
        // Between two values 7 apart the angle rises by less than 0.01, so the mapping has no
        // jump.
        ASSERT_LT (angle - previous, 0.01f) << "continuous at " << value;
        previous = angle;
    }
}

TEST (MeterNeedleTest, BaseNeedleCoversItsShareOfTheDistancePerTick)
{
    LinearNeedle needle;
    EXPECT_EQ (needle.currentValue, 0.0f);
    EXPECT_EQ (needle.targetValue, 1.0f);
    EXPECT_EQ (needle.thickness, 1.5f);

    needle.targetValue = 10.0f;
    // Each tick covers 0.15 of the remaining distance to 10: 0 + 1.5 = 1.5, 1.5 + 0.15 * 8.5 =
    // 2.775, 2.775 + 0.15 * 7.225 = 3.85875.
    const float expected[] = { 1.5f, 2.775f, 3.85875f };

    for (const auto value : expected)
    {
        // Called directly, so the steps do not depend on the running timer.
        needle.timerCallback();
        EXPECT_NEAR (needle.currentValue, value, 1.0e-5f);
    }
}

TEST (MeterNeedleTest, ZVXNeedleShowsANewTargetAfterOneTick)
{
    RVL::ZVXMeterNeedle needle (juce::Colours::white);
    EXPECT_EQ (needle.currentValue, 0.0f);
    EXPECT_NEAR (needle.valueToAngle (needle.currentValue), rightEnd, 1.0e-6f) << "a fresh needle rests at 0";
    // The timer is already running after construction, with a 110 ms interval.
    EXPECT_TRUE (needle.isTimerRunning());
    EXPECT_EQ (needle.getTimerInterval(), 110);

    // The first tick that moves the needle takes it all the way.
    needle.targetValue = -3200.0f;
    // Here the real timer has to fire, so the message loop is pumped until the value moves.
    ASSERT_TRUE (pumpUntil ([&] { return needle.currentValue != 0.0f; }));
    // Exact equality shows there is no easing: the first move lands on the target.
    EXPECT_EQ (needle.currentValue, -3200.0f);
}

TEST (MeterNeedleTest, NeedleAndShadowAreDrawnFromThePivotToTheTip)
{
    LinearNeedle needle;
    needle.colour = juce::Colours::white;
    needle.currentValue = 0.0f; // straight up
    needle.setBounds (0, 0, 310, 183);

    const auto picture = needle.createComponentSnapshot (needle.getLocalBounds(), true, 1.0f);
    // The pivot sits 1.3 heights down and the tip is 1.13 heights out from it: 237.9 - 206.79 =
    // 31.11, rounded to 31.
    const auto tipY = juce::roundToInt (183 * 1.3f - 183 * 1.13f);

    EXPECT_GT (picture.getPixelAt (155, tipY + 2).getAlpha(), 120);
    EXPECT_EQ (picture.getPixelAt (155, tipY - 3).getAlpha(), 0) << "nothing beyond the tip";
    // Five pixels left of the upright needle is clear, while one pixel right of it holds the dark
    // shadow checked next.
    EXPECT_EQ (picture.getPixelAt (150, 120).getAlpha(), 0);

    const auto shadow = picture.getPixelAt (156, 120);
    EXPECT_GT (shadow.getAlpha(), 0);
    EXPECT_LT (shadow.getBrightness(), 0.2f) << "a dark shadow right of the needle";
}

TEST (VUMeterComponentTest, StretchesItsFaceAndDrawsNothingWithout)
{
    VUMeterComponent meter;
    meter.setBounds (0, 0, 40, 20);

    auto picture = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    // With no image set, the meter leaves its area fully transparent.
    EXPECT_EQ (picture.getPixelAt (20, 10).getAlpha(), 0);

    juce::Image face (juce::Image::RGB, 8, 4, false);
    face.clear (face.getBounds(), juce::Colours::blue);
    // Blue left half and yellow right half: stretched to 40 wide, x 5 lies in the blue half and x
    // 35 in the yellow half.
    face.clear ({ 4, 0, 4, 4 }, juce::Colours::yellow);
    meter.setImage (face);

    picture = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (5, 10), juce::Colours::blue);
    EXPECT_EQ (picture.getPixelAt (35, 10), juce::Colours::yellow);
}

// A face shown much smaller than its picture is each screen pixel's average of the picture
// pixels it covers, not a sample of a few of them: at exactly a fifth of the picture's
// size, every shown pixel is the mean of a 5 x 5 block. Checked for every face.
TEST (VUMeterComponentTest, AFaceShownSmallAveragesItsPicture)
{
    ZVXImageManager images;
    constexpr int factor = 5;

    for (int index = 0; index < images.getNumMeterImages(); ++index)
    {
        SCOPED_TRACE ("face " + juce::String (index));
        // Converted to ARGB so that reading the face's pixels and drawing them work on one known
        // format.
        const auto face = images.getMeterImage (index)->convertedToFormat (juce::Image::ARGB);
        VUMeterComponent meter;
        meter.setImage (face);
        // Integer division drops any remainder, so every 5 x 5 block read below lies inside the
        // picture.
        meter.setBounds (0, 0, face.getWidth() / factor, face.getHeight() / factor);
        const auto shown = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);

        double totalError = 0.0;
        int worst = 0;

        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                int sum[3] = {};

                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                    {
                        const auto c = face.getPixelAt (x * factor + dx, y * factor + dy);
                        sum[0] += c.getRed();
                        sum[1] += c.getGreen();
                        sum[2] += c.getBlue();
                    }

                const auto c = shown.getPixelAt (x, y);
                const int got[3] = { c.getRed(), c.getGreen(), c.getBlue() };

                for (int k = 0; k < 3; ++k)
                {
                    // Compared with the rounded block mean, channel by channel.
                    const auto error = std::abs (got[k] - juce::roundToInt (sum[k] / (double)(factor * factor)));
                    totalError += error;
                    worst = juce::jmax (worst, error);
                }
            }

        const auto meanError = totalError / (shown.getWidth() * shown.getHeight() * 3);
        // Over all pixels the mean error stays under half a level, and no channel is off by more
        // than 2.
        EXPECT_LT (meanError, 0.5) << "worst " << worst;
        EXPECT_LE (worst, 2);
    }
}
