/*
 * Draws rotary sliders from a vertical filmstrip. setFilmstripImage works out the frame count and
 * frame size and empties the cache of reduced frames, so it must run before any knob can be drawn.
 * drawRotarySlider picks a frame from the slider's value. It then either lets the renderer stretch
 * that frame or draws a copy reduced to the exact device size, made once with
 * ResampledImage::reduce and kept.
 */
#include "editor/LookAndFeelSlider.h"

#include "editor/ResampledImage.h"

LookAndFeelSlider::LookAndFeelSlider() = default;

LookAndFeelSlider::~LookAndFeelSlider() = default;

void LookAndFeelSlider::setFilmstripImage (juce::Image image)
{
    // Handing in the same image again keeps the reduced frames already made.
    if (image == filmstrip)
        return;

    filmstrip = std::move (image);
    reducedFrames.clear();

    if (filmstrip.isNull())
    {
        numFrames = 0;
        return;
    }

    // Frames are taken to be square, so a 64 x 6400 strip gives 100 frames of 64 x 64; a strip
    // shorter than it is wide gives 0 frames and draws nothing.
    numFrames = filmstrip.getHeight() / filmstrip.getWidth();

    if (numFrames > 0)
    {
        frameHeight = filmstrip.getHeight() / numFrames;
        frameWidth = filmstrip.getWidth();
    }
}

void LookAndFeelSlider::drawRotarySlider (juce::Graphics& g, int /*x*/, int /*y*/, int width, int height,
    float /*sliderPosProportional*/, float /*rotaryStartAngle*/, float /*rotaryEndAngle*/, juce::Slider& slider)
{
    if (filmstrip.isNull() || numFrames <= 0)
        return;

    // The frame follows the value itself, so a skewed range still steps linearly.
    const auto value = (float)slider.getValue();
    const auto minimum = (float)slider.getMinimum();
    const auto maximum = (float)slider.getMaximum();
    // With range 0 to 10, value 5 and 100 frames: 0.5 * 99 = 49.5, truncated to frame 49; the
    // maximum gives frame 99.
    const auto frame = maximum > minimum ? (int)((value - minimum) / (maximum - minimum) * (float)(numFrames - 1)) : 0;

    const auto area = juce::Rectangle<int> (width, height).toFloat();
    const auto size = ResampledImage::deviceSize (g, area);

    // A frame shown at least as large as it is, in either direction, or with an empty area, is
    // stretched by the renderer.
    if (size.x >= frameWidth || size.y >= frameHeight || size.x <= 0 || size.y <= 0)
    {
        g.drawImage (filmstrip, 0, 0, width, height, 0, frame * frameHeight, frameWidth, frameHeight);
        return;
    }

    // Every knob of a window has the same size; a resized window starts a new set.
    const auto key = std::make_tuple (frame, size.x, size.y);
    auto found = reducedFrames.find (key);

    if (found == reducedFrames.end())
    {
        // Emptying the cache at twice the frame count bounds it to 200 images for a 100-frame
        // strip.
        if (reducedFrames.size() >= (size_t)numFrames * 2)
            reducedFrames.clear();

        const juce::Rectangle<int> source (0, frame * frameHeight, frameWidth, frameHeight);
        found = reducedFrames.emplace (key, ResampledImage::reduce (filmstrip, source, size.x, size.y)).first;
    }

    g.drawImage (found->second, area, juce::RectanglePlacement::stretchToFit);
}
