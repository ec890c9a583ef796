/*
 * Draws the face stretched over the whole component, buffered to an image, repainting whenever a
 * new face is set.
 */
#include "editor/VUMeterComponent.h"

VUMeterComponent::VUMeterComponent()
{
    setBufferedToImage (true);
}

VUMeterComponent::~VUMeterComponent() = default;

void VUMeterComponent::setImage (const juce::Image& newImage)
{
    face.setImage (newImage);
    repaint();
}

void VUMeterComponent::paint (juce::Graphics& g)
{
    face.draw (g, getLocalBounds().toFloat());
}
