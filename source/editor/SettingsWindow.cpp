#include "editor/SettingsWindow.h"

SettingsWindow::SettingsWindow() :
    juce::DocumentWindow ("Settings", juce::Colour (0xff2f4f4f), juce::DocumentWindow::allButtons, false)
{
    // Title bar and resizing are chosen before the window goes on the desktop: changing
    // either on a window that is already there brings it to the front, which on X11 shows it.
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    addToDesktop();
    setSize (400, 300);

    // The window and its tabs follow each other's size from now on; the owner gives the
    // window its bounds before showing it.
    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    setContentNonOwned (tabs.get(), true);
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
    tabs.reset();
}

void SettingsWindow::closeButtonPressed()
{
    setVisible (false);
}
