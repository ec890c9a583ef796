#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A VU-meter face, stretched over the component; the needle is a separate component on top.
class VUMeterComponent : public juce::Component
{
public:
    VUMeterComponent();
    ~VUMeterComponent() override;

    void setImage (const juce::Image& newImage);

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeterComponent)
};
