#pragma once

#include <juce_core/juce_core.h>

// Hands a folder or a web address to the desktop's opener (xdg-open), which shows it in the
// user's file browser or web browser. The opener is started with an argument list, never
// through a shell, so no character of the target (a folder named "docs $(touch x)", an
// address from a project file) is ever run as a command.
class DesktopOpener
{
public:
    // Starts the opener on PATH with the target as its only argument and returns at once,
    // without waiting for it. False when there is no opener, the target is empty or would be
    // read as an option, or no process could be started.
    static bool open (const juce::String& target);
};
