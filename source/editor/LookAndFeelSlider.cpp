#include "editor/LookAndFeelSlider.h"

LookAndFeelSlider::LookAndFeelSlider() = default;

LookAndFeelSlider::~LookAndFeelSlider() = default;

void LookAndFeelSlider::setFilmstripImage (juce::Image image)
{
    filmstrip = std::move (image);

    if (filmstrip.isNull())
    {
        numFrames = 0;
        return;
    }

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
    const auto frame = maximum > minimum ? (int)((value - minimum) / (maximum - minimum) * (float)(numFrames - 1)) : 0;

    g.drawImage (filmstrip, 0, 0, width, height, 0, frame * frameHeight, frameWidth, frameHeight);
}
