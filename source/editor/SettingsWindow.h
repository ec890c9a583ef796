#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The separate window for the settings that do not fit on the front panel. Its content is
// a set of tabs; closing the window only hides it.
class SettingsWindow : public juce::DocumentWindow
{
public:
    SettingsWindow();
    ~SettingsWindow() override;

    void closeButtonPressed() override;

    std::unique_ptr<juce::TabbedComponent> tabs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
