#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One entry of the meter-face list: the face's preview picture, with a translucent blue
// fill behind it while the mouse is over it. Choosing it closes the list.
class ZVXMeterMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    // `previewImage` belongs to the image manager, which outlives the menu.
    explicit ZVXMeterMenuItem (juce::Image* previewImage);
    ~ZVXMeterMenuItem() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

private:
    static constexpr int margin = 10;

    juce::Image* image;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVXMeterMenuItem)
};
