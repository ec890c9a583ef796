/*
 * Tests how the filmstrip look-and-feel picks a knob frame and draws it. Each test builds a Knob:
 * a rotary slider with no text box and range 0..maximum, using a look-and-feel that holds one
 * filmstrip. Knob::draw sets the value, sizes the slider and snapshots it. Synthetic strips encode
 * each frame's index in the red channel, so the centre pixel shows which frame was drawn. The last
 * test compares a drawing against the manager's real filmstrip, pixel by pixel.
 */
#include "editor/LookAndFeelSlider.h"
#include "editor/ZVXImageManager.h"

#include <gtest/gtest.h>

namespace
{
// A filmstrip whose frame k is filled with a colour that names k.
juce::Image numberedFilmstrip (int width, int height, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, width, height, true);
    juce::Graphics g (strip);

    // Frames follow one another down the strip. For 45000 / 250 this makes frames 0 to 179.
    for (int frame = 0; frame * frameHeight < height; ++frame)
    {
        // Red is the frame number and green its complement. uint8 would wrap above 255, but the
        // strips used here stay below 180 frames.
        g.setColour (juce::Colour ((juce::uint8)frame, (juce::uint8) (255 - frame), (juce::uint8)77));
        g.fillRect (0, frame * frameHeight, width, frameHeight);
    }

    return strip;
}

// Gives the largest difference over the four channels, so a comparison can tolerate small
// rounding.
int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int)a.getAlpha() - (int)b.getAlpha()), std::abs ((int)a.getRed() - (int)b.getRed()),
        std::abs ((int)a.getGreen() - (int)b.getGreen()), std::abs ((int)a.getBlue() - (int)b.getBlue()));
}

struct Knob
{
    explicit Knob (juce::Image filmstrip, double maximum = 255.0)
    {
        lookAndFeel.setFilmstripImage (filmstrip);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // An interval of 0 makes the slider continuous, so fractional values like 127.5 are kept.
        slider.setRange (0.0, maximum, 0.0);
    }

    // Detaches the look-and-feel while the slider still uses it, so the slider holds no pointer to
    // it as the members are destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image draw (double value, int width, int height)
    {
        slider.setValue (value, juce::dontSendNotification);
        slider.setBounds (0, 0, width, height);
        return slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
    }

    // The frame shown, read back from the colour in the middle of the knob; -1 when
    // nothing was drawn.
    int frameShown (double value, int width = 128, int height = 113)
    {
        const auto colour = draw (value, width, height).getPixelAt (width / 2, height / 2);
        // Reads the frame number back from the red channel; a fully transparent centre means no
        // frame was drawn.
        return colour.getAlpha() == 0 ? -1 : colour.getRed();
    }

    LookAndFeelSlider lookAndFeel;
    juce::Slider slider;
};
} // namespace

TEST (LookAndFeelSliderTest, KnobFilmstripFramesFollowTheValue)
{
    Knob knob (numberedFilmstrip (250, 45000, 250));

    // The expected frames fit floor(value / 255 × 179) for 180 frames. 127.5 gives 89.5, so 89;
    // 1.5 gives 1.05, so 1; 254 gives 178.3, so 178.
    const std::pair<double, int> cases[] = {
        { 0.0, 0 },
        { 127.5, 89 },
        { 255.0, 179 },
        { 1.5, 1 },
        { 254.0, 178 },
    };

    for (const auto& [value, frame] : cases)
        EXPECT_EQ (knob.frameShown (value), frame) << value;
}

TEST (LookAndFeelSliderTest, FramesOfAStripTallerThanTheirWidth)
{
    // 8449 / 496 = 17 frames, each 8449 / 17 = 497 pixels high.
    Knob knob (numberedFilmstrip (496, 8449, 497), 16.0);

    // With range 0..16 and 17 frames, each whole value maps to its own frame, even when the frame
    // is scaled down to 124×124.
    for (int frame = 0; frame < 17; ++frame)
        EXPECT_EQ (knob.frameShown ((double)frame, 124, 124), frame);
}

TEST (LookAndFeelSliderTest, AStripShorterThanWideOrNoneDrawsNothing)
{
    // A strip 250 wide and only 200 high holds no whole square frame, so the knob draws nothing.
    Knob shortStrip (numberedFilmstrip (250, 200, 200));
    EXPECT_EQ (shortStrip.frameShown (100.0), -1);

    Knob noStrip { juce::Image() };
    EXPECT_EQ (noStrip.frameShown (100.0), -1);
}

TEST (LookAndFeelSliderTest, DrawsTheRealFilmstripFrameUnchangedAtItsOwnSize)
{
    ZVXImageManager images;
    const auto& strip = *images.knobFilmstrip;
    // Uses the manager's real 250×45000 strip instead of a synthetic one.
    Knob knob (strip);

    for (const auto& [value, frame] : { std::pair { 0.0, 0 }, { 127.5, 89 }, { 255.0, 179 } })
    {
        SCOPED_TRACE (value);
        // Drawing at 250×250, the frame's own size, means no scaling, so pixels can be compared
        // directly.
        const auto drawn = knob.draw (value, 250, 250);
        int differing = 0;

        for (int y = 0; y < 250; y += 3)
            for (int x = 0; x < 250; x += 3)
            {
                const auto a = drawn.getPixelAt (x, y);
                // Frame k occupies strip rows k × 250 to k × 250 + 249.
                const auto b = strip.getPixelAt (x, frame * 250 + y);
                // Counts sampled pixels, every third in each direction, where any channel differs
                // by more than 2.
                differing += maxChannelDifference (a, b) > 2;
            }

        EXPECT_EQ (differing, 0);
    }
}
