#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <tuple>

// Draws a rotary slider as one frame of a filmstrip: equal square-ish frames stacked
// vertically, the first at the top, the frame chosen linearly by the slider's value.
// A frame shown much smaller than it is drawn is reduced to its size on the screen once
// and kept, so knobs stay clean at small window sizes.
class LookAndFeelSlider : public juce::LookAndFeel_V4
{
public:
    LookAndFeelSlider();
    ~LookAndFeelSlider() override;

    void setFilmstripImage (juce::Image image);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmstrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    // Frames reduced to a size in device pixels, by frame, width and height.
    std::map<std::tuple<int, int, int>, juce::Image> reducedFrames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelSlider)
};
