#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

// Owns the pictures every editor needs: the knob filmstrip and the switch faces. A
// product's manager adds its background and its meter faces.
class ImageManager
{
public:
    ImageManager();
    virtual ~ImageManager();

    virtual juce::Image* getBackgroundImage() = 0;

    // The meter face with the given index, or nullptr when there is none.
    virtual juce::Image* getMeterImage (int index) = 0;
    virtual juce::Image* getSmallMeterImage (int index) = 0;

    virtual int getNumMeterImages() = 0;

    std::unique_ptr<juce::Image> knobFilmstrip;
    std::unique_ptr<juce::Image> knobOnImage;
    std::unique_ptr<juce::Image> knobOffImage;
    std::unique_ptr<juce::Image> onKnobImage;
    std::unique_ptr<juce::Image> offKnobImage;

protected:
    // Decodes embedded PNG data through the image cache, keyed by the data pointer, so a
    // later editor of the same process reuses the decoded picture.
    static std::unique_ptr<juce::Image> loadImage (const char* data, int numBytes);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageManager)
};
