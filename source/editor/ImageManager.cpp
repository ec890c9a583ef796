/*
 * Decodes the shared knob and switch pictures once, when a manager is built.
 */
#include "editor/ImageManager.h"

#include <EmbeddedResources.h>

ImageManager::ImageManager() :
    knobFilmstrip (loadImage (EmbeddedResources::Potiv2_png, EmbeddedResources::Potiv2_pngSize)),
    knobOnImage (loadImage (EmbeddedResources::KnobOn_png, EmbeddedResources::KnobOn_pngSize)),
    knobOffImage (loadImage (EmbeddedResources::KnobOff_png, EmbeddedResources::KnobOff_pngSize)),
    onKnobImage (loadImage (EmbeddedResources::OnKnob_png, EmbeddedResources::OnKnob_pngSize)),
    offKnobImage (loadImage (EmbeddedResources::OffKnob_png, EmbeddedResources::OffKnob_pngSize))
{
}

ImageManager::~ImageManager() = default;

std::unique_ptr<juce::Image> ImageManager::loadImage (const char* data, int numBytes)
{
    // A picture that does not decode gives an invalid image, but the pointer is still set.
    return std::make_unique<juce::Image> (juce::ImageCache::getFromMemory (data, numBytes));
}
