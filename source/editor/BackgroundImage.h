#pragma once

#include "editor/ResampledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace RVL
{
// The panel behind the controls of one channel; in dual mono the same picture is painted
// a second time below the first, for the second channel.
class BackgroundImage : public juce::Component
{
public:
    explicit BackgroundImage (const juce::Image& imageToShow);
    ~BackgroundImage() override;

    void paint (juce::Graphics& g) override;

    std::atomic<bool> dualMono { false };

private:
    std::unique_ptr<juce::Image> image;
    ResampledImage picture; // the image reduced to the size it is painted at

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundImage)
};
} // namespace RVL
