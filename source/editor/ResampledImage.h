#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A picture that is drawn much smaller than it is. The renderer's own stretch looks at a
// few source pixels per screen pixel, so thin lines break up and small print garbles; this
// averages every source pixel into the screen pixel it falls in, once for each size the
// picture is shown at, and then draws the result pixel for pixel.
class ResampledImage
{
public:
    ResampledImage();
    ~ResampledImage();

    // Shows another picture; the resampled copy is made again at the next draw.
    void setImage (const juce::Image& newImage);
    const juce::Image& getImage() const { return source; }

    // Draws the whole picture stretched over the area, at the size it takes on the screen.
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    // The part of the source in sourceArea reduced to width x height by area averaging.
    static juce::Image reduce (const juce::Image& source, juce::Rectangle<int> sourceArea, int width, int height);

    // The size in device pixels that an area of the graphics context covers.
    static juce::Point<int> deviceSize (juce::Graphics& g, juce::Rectangle<float> area);

private:
    juce::Image source;
    juce::Image reduced;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResampledImage)
};
