#pragma once

#include "editor/ResampledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A VU-meter face, stretched over the component; the needle is a separate component on top.
// The face is reduced to its size on the screen once and kept as a rendered image, so a
// needle moving over it only copies pixels from that image.
class VUMeterComponent : public juce::Component
{
public:
    VUMeterComponent();
    ~VUMeterComponent() override;

    void setImage (const juce::Image& newImage);

    void paint (juce::Graphics& g) override;

private:
    ResampledImage face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeterComponent)
};
