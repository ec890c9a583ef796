#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small desktop window that tells the user one thing, such as a lost connection. It is
// nobody's child and deletes itself when it is closed.
class InfoWindow : public juce::DocumentWindow
{
public:
    // Builds the window centred on the screen, 340 x 200, still hidden.
    InfoWindow (const juce::String& title, const juce::String& message);
    ~InfoWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoWindow)
};
