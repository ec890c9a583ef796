#pragma once

#include <juce_core/juce_core.h>

// Hands a folder or a web address to the desktop's opener, which shows it in the user's file
// browser or web browser. On Linux that is xdg-open, started with an argument list, never
// through a shell, so no character of the target (a folder named "docs $(touch x)", an
// address from a project file) is ever run as a command. On Windows it is the shell, which
// would run a program that the target names, so there only http and https addresses and
// folders that exist are opened.
class DesktopOpener
{
public:
    // Starts the opener (on Linux the one on PATH) with the target as its only argument and
    // returns at once, without waiting for it. False when there is no opener, the target is
    // empty, would be read as an option or is refused, or no process could be started.
    static bool open (const juce::String& target);
};
