/*
 * Makes the message window and ends its life when it is closed.
 */
#include "editor/InfoWindow.h"

#include "editor/InfoWindowContent.h"

InfoWindow::InfoWindow (const juce::String& title, const juce::String& message) :
    juce::DocumentWindow (title, juce::Colour (0xff30514c), juce::DocumentWindow::closeButton, true)
{
    setContentOwned (new InfoWindowContent (message), false);
    setUsingNativeTitleBar (true);
    centreWithSize (340, 200);
}

InfoWindow::~InfoWindow() = default;

void InfoWindow::closeButtonPressed()
{
    // The window and the content it owns go here; nothing may use either after this call.
    delete this;
}
