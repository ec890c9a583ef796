#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a window at its fixed aspect ratio and size limits, and no larger than fits the
// user area of the display the mouse is on (the one the user opens or drags the window
// on), with room left for a host's frame around it. So a drag of the resize corner stops
// at the display's edge, as opening the window does.
class DisplayFittingConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    DisplayFittingConstrainer();
    ~DisplayFittingConstrainer() override;

    // The widest window of the fixed aspect ratio that fits that display; the maximum width
    // when no display is known.
    int widestFittingWidth() const;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayFittingConstrainer)
};
