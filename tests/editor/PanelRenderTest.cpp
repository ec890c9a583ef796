// Renders the meter faces with their needle and the panel with its knobs into PNG files
// under the build tree (renders/), and checks that the pictures line up: the needle tip on
// the face's mark for each reading, the knob pointer on the panel's scale.

#include "core/PluginProcessor.h"
#include "editor/BackgroundImage.h"
#include "editor/LookAndFeelSlider.h"
#include "editor/SliderWithOverrideLED.h"
#include "editor/VUMeterComponent.h"
#include "editor/ZVXImageManager.h"
#include "editor/ZVXMeterNeedle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
juce::File renderFolder (const juce::String& name)
{
    auto folder = juce::File (ZVX_RENDER_DIR).getChildFile (name);
    folder.createDirectory();
    return folder;
}

void savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// The meter as the editor shows it: 310 x 183, the needle's pivot 1.3 heights down.
constexpr float meterWidth = 310.0f;
constexpr float meterHeight = 183.0f;
constexpr float tipLength = 1.13f;

// Where a point of the needle at `radius` meter heights from the pivot lands on the
// 800 x 480 face picture that is stretched over the meter.
juce::Point<float> onFace (const juce::Image& face, float angle, float radius)
{
    const auto x = meterWidth * 0.5f + std::sin (angle) * radius * meterHeight;
    const auto y = meterHeight * 1.3f - std::cos (angle) * radius * meterHeight;
    return { x * (float)face.getWidth() / meterWidth, y * (float)face.getHeight() / meterHeight };
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs ((int)a.getRed() - (int)b.getRed()) + std::abs ((int)a.getGreen() - (int)b.getGreen())
        + std::abs ((int)a.getBlue() - (int)b.getBlue());
}

// Follows the arc that the needle tip sweeps, 2.5 degrees each way from the needle, and
// finds the stroke of ink under the tip. Ink is what stands out from the face colour
// along that arc. Returns how far the middle of that stroke lies from the needle, in
// degrees, or nothing when there is no ink under the tip.
std::optional<float> markOffsetUnderTip (const juce::Image& face, float angle)
{
    constexpr int steps = 50;
    constexpr float stepDegrees = 0.05f;
    std::vector<juce::Colour> samples;

    for (int k = -steps; k <= steps; ++k)
    {
        const auto p = onFace (face, angle + juce::degreesToRadians ((float)k * stepDegrees), tipLength);
        samples.push_back (face.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)));
    }

    const auto medianOf = [&] (auto channel)
    {
        std::vector<int> values;

        for (const auto& c : samples)
            values.push_back (channel (c));

        std::nth_element (values.begin(), values.begin() + (long)values.size() / 2, values.end());
        return (juce::uint8)values[values.size() / 2];
    };

    const juce::Colour paper (medianOf ([] (juce::Colour c) { return c.getRed(); }),
        medianOf ([] (juce::Colour c) { return c.getGreen(); }),
        medianOf ([] (juce::Colour c) { return c.getBlue(); }));

    const auto isInk = [&] (int k) { return distance (samples[(size_t)(k + steps)], paper) > 90; };

    if (!isInk (0))
        return {};

    int first = 0, last = 0;

    while (first > -steps && isInk (first - 1))
        --first;

    while (last < steps && isInk (last + 1))
        ++last;

    return (float)(first + last) * 0.5f * stepDegrees;
}

struct Reading
{
    const char* name;
    float value;
};

const Reading readings[] = {
    { "minus20", -16000.0f },
    { "minus10", -8000.0f },
    { "minus4", -3200.0f },
    { "0", 0.0f },
};

class PanelRenderTest : public ::testing::Test
{
protected:
    ZVXImageManager images;
};
} // namespace

TEST_F (PanelRenderTest, EveryFaceShowsTheNeedleOnTheMarkOfEachReading)
{
    const auto folder = renderFolder ("meters");

    juce::Component meter;
    VUMeterComponent face;
    RVL::ZVXMeterNeedle needle (juce::Colours::white);
    meter.setBounds (0, 0, (int)meterWidth, (int)meterHeight);

    for (auto* layer : { (juce::Component*)&face, (juce::Component*)&needle })
    {
        meter.addAndMakeVisible (layer);
        layer->setBounds (meter.getLocalBounds());
    }

    for (int index = 0; index < images.getNumMeterImages(); ++index)
    {
        const auto& picture = *images.getMeterImage (index);
        face.setImage (picture);

        for (const auto& reading : readings)
        {
            SCOPED_TRACE ("face " + juce::String (index) + ", reading " + reading.name);

            needle.targetValue = reading.value;
            needle.timerCallback();
            ASSERT_EQ (needle.currentValue, reading.value);

            const auto name = juce::String::formatted ("face%02d-%s.png", index, reading.name);
            savePng (meter.createComponentSnapshot (meter.getLocalBounds(), true, 2.0f), folder.getChildFile (name));

            const auto offset = markOffsetUnderTip (picture, needle.valueToAngle (needle.currentValue));
            ASSERT_TRUE (offset.has_value()) << "no mark under the needle tip";
            EXPECT_LE (std::abs (*offset), 0.2f) << "the mark's middle is off the needle by degrees";
        }
    }
}

namespace
{
// Contrast ratio of two colours, from their relative luminance, as the usual legibility
// guidelines reckon it.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace

// The white needle stands out from every face wherever it points: along the whole sweep,
// in steps of a quarter degree, the needle's own colour (white at its 0.9 opacity, over
// the face) is compared with the face as shown at 310 x 183, pixel by pixel along the
// part of the needle above the status strip. At every angle at least three quarters of
// that length, and its median, reach 3:1; the rest is where the needle crosses printed
// marks. The needle's shadow plays no part.
TEST_F (PanelRenderTest, TheNeedleStandsOutFromEveryFaceAlongItsSweep)
{
    VUMeterComponent face;
    face.setBounds (0, 0, (int)meterWidth, (int)meterHeight);
    RVL::ZVXMeterNeedle needle (juce::Colours::white);
    const auto firstAngle = needle.valueToAngle (-16000.0f);
    const auto lastAngle = needle.valueToAngle (0.0f);
    const auto visibleBottom = meterHeight - 30.0f; // the status strip covers the rest

    for (int index = 0; index < images.getNumMeterImages(); ++index)
    {
        SCOPED_TRACE ("face " + juce::String (index));
        face.setImage (*images.getMeterImage (index));
        const auto shown = face.createComponentSnapshot (face.getLocalBounds(), true, 1.0f);

        auto worstShare = 1.0, worstMedian = 1.0e9;
        auto worstAngle = 0.0f;

        for (auto angle = firstAngle; angle <= lastAngle; angle += juce::degreesToRadians (0.25f))
        {
            std::vector<double> ratios;

            for (auto radius = 0.0f; radius <= tipLength * meterHeight; radius += 1.0f)
            {
                const auto x = meterWidth * 0.5f + std::sin (angle) * radius;
                const auto y = meterHeight * 1.3f - std::cos (angle) * radius;

                if (y >= visibleBottom || x < 0.0f || x >= meterWidth)
                    continue;

                const auto under = shown.getPixelAt ((int)x, (int)y);
                ratios.push_back (contrast (under.interpolatedWith (juce::Colours::white, 0.9f), under));
            }

            ASSERT_GT (ratios.size(), 100u);
            std::sort (ratios.begin(), ratios.end());
            const auto share
                = (double)(ratios.end() - std::lower_bound (ratios.begin(), ratios.end(), 3.0)) / (double)ratios.size();
            const auto median = ratios[ratios.size() / 2];

            if (share < worstShare || median < worstMedian)
                worstAngle = juce::radiansToDegrees (angle);

            worstShare = juce::jmin (worstShare, share);
            worstMedian = juce::jmin (worstMedian, median);
        }

        EXPECT_GE (worstMedian, 3.0) << "worst near " << worstAngle << " degrees";
        EXPECT_GE (worstShare, 0.75) << "worst near " << worstAngle << " degrees";
    }
}

// A knob in its 128 x 113 place, as the window shows it at half, three quarters and full
// size, saved as knob-SCALE.png: its ring, the opaque skirt around the cap, is as wide as it
// is high within 2 %. Measured by the spread of the opaque pixels along each axis, which a
// pixel more or less at an edge hardly moves (the translucent drop shadow does not count).
TEST_F (PanelRenderTest, AKnobIsDrawnRoundAtEveryScale)
{
    const auto folder = renderFolder ("knob");
    LookAndFeelSlider knobLook;
    knobLook.setFilmstripImage (*images.knobFilmstrip);

    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&knobLook);
    knob.setRange (0.0, 255.0);
    knob.setBounds (0, 0, 128, 113);

    for (const auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        const auto picture = knob.createComponentSnapshot (knob.getLocalBounds(), true, scale);
        savePng (picture, folder.getChildFile ("knob-" + juce::String (scale) + ".png"));

        double count = 0.0, sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumYY = 0.0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() > 230)
                {
                    count += 1.0;
                    sumX += x;
                    sumY += y;
                    sumXX += (double)x * x;
                    sumYY += (double)y * y;
                }

        ASSERT_GT (count, 100.0);
        const auto spreadX = sumXX / count - (sumX / count) * (sumX / count);
        const auto spreadY = sumYY / count - (sumY / count) * (sumY / count);
        EXPECT_NEAR (std::sqrt (spreadX / spreadY), 1.0, 0.02) << "width against height of the ring";
    }

    knob.setLookAndFeel (nullptr);
}

TEST_F (PanelRenderTest, KnobPointersSitOnTheScalesOfThePanel)
{
    RVL::PluginProcessor processor;
    const auto folder = renderFolder ("panel");

    LookAndFeelSlider knobLook;
    knobLook.setFilmstripImage (*images.knobFilmstrip);

    juce::Component window;
    window.setBounds (0, 0, 1600, 487);
    RVL::BackgroundImage background (*images.getBackgroundImage());
    window.addAndMakeVisible (background);
    background.setBounds (0, 50, 1600, 437);

    juce::OwnedArray<RVL::SliderWithOverrideLED> knobs;

    for (auto* info : processor.knobInfos)
    {
        if (info->y > 487)
            continue; // the second channel's knobs sit on the second copy of the panel

        auto param = processor.apvts.state.getChildWithProperty ("id", info->parameterID.getParamID());
        auto* knob = knobs.add (new RVL::SliderWithOverrideLED (param, processor.apvts.state));
        knob->slider.setLookAndFeel (&knobLook);
        knob->slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob->slider.setRange (info->minValue, info->maxValue, 0.0);
        knob->setBounds (info->x, info->y, info->width, info->height);
        window.addAndMakeVisible (knob);
    }

    juce::OwnedArray<juce::ImageButton> buttons;

    for (auto* info : processor.buttonInfos)
    {
        auto* button = buttons.add (new juce::ImageButton());
        button->setImages (false, true, true, *images.knobOnImage, 1.0f, {}, *images.knobOnImage, 1.0f, {},
            *images.knobOffImage, 1.0f, {});
        button->setBounds (info->x, info->y, info->width, info->height);
        window.addAndMakeVisible (button);
    }

    // The meter of the first channel, with its needle moving along with the knobs.
    VUMeterComponent meter;
    RVL::ZVXMeterNeedle needle (juce::Colours::white);
    meter.setImage (*images.getMeterImage (0));

    for (auto* layer : { (juce::Component*)&meter, (juce::Component*)&needle })
    {
        window.addAndMakeVisible (layer);
        layer->setBounds (645, 103, 310, 183);
    }

    const std::pair<const char*, float> positions[] = { { "0", 0.0f }, { "127.5", 0.5f }, { "255", 1.0f } };

    for (const auto& [name, fraction] : positions)
    {
        for (auto* knob : knobs)
            knob->slider.setValue (knob->slider.getMaximum() * fraction, juce::dontSendNotification);

        needle.targetValue = -16000.0f * (1.0f - fraction);
        needle.timerCallback();

        juce::Image picture (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (picture);
            g.fillAll (juce::Colours::black);
            g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), 0, 0);
        }
        savePng (picture, folder.getChildFile (juce::String ("knobs-at-") + name + ".png"));

        // The pointer sweeps 300 degrees clockwise from 150 degrees left of straight up.
        const auto pointer = juce::degreesToRadians (-150.0f + 300.0f * fraction);

        for (auto* knob : knobs)
        {
            SCOPED_TRACE (knob->getBounds().toString() + " at " + name);
            const auto centre = knob->getBounds().toFloat().getCentre();

            // The brightest pixel along a stretch of the ray at `angle` from the knob's
            // centre; the panel picture starts 50 pixels down the window.
            const auto brightest = [&] (const juce::Image& image, float angle, float from, float to, float top)
            {
                float result = 0.0f;

                for (float radius = from; radius <= to; radius += 0.5f)
                    result = juce::jmax (result,
                        image
                            .getPixelAt (juce::roundToInt (centre.x + std::sin (angle) * radius),
                                juce::roundToInt (centre.y - top - std::cos (angle) * radius))
                            .getBrightness());

                return result;
            };

            const auto quarter = juce::MathConstants<float>::halfPi * 0.5f;
            EXPECT_GT (brightest (picture, pointer, 12.0f, 20.0f, 0.0f), 0.88f) << "the pointer line";
            EXPECT_LT (brightest (picture, pointer - quarter, 12.0f, 20.0f, 0.0f), 0.85f);
            EXPECT_LT (brightest (picture, pointer + quarter, 12.0f, 20.0f, 0.0f), 0.85f);

            // The panel's scale has a mark where the pointer points, and none half a scale
            // step beside it.
            const auto& panel = *images.getBackgroundImage();
            const auto halfStep = juce::degreesToRadians (7.5f);
            EXPECT_GT (brightest (panel, pointer, 39.0f, 43.0f, 50.0f), 0.65f) << "a scale mark";
            EXPECT_LT (brightest (panel, pointer + halfStep, 39.0f, 43.0f, 50.0f), 0.45f);
            EXPECT_LT (brightest (panel, pointer - halfStep, 39.0f, 43.0f, 50.0f), 0.45f);
        }
    }

    for (auto* knob : knobs)
        knob->slider.setLookAndFeel (nullptr);
}
