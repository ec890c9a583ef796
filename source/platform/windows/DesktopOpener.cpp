#include "platform/DesktopOpener.h"

#include <windows.h>
#include <shellapi.h>

// The shell runs a program that a target names, so only what the callers hand over is
// opened: a web address, in the web browser, or a folder that exists, in the file browser.
bool DesktopOpener::open (const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    const auto isWebAddress = target.startsWithIgnoreCase ("http://") || target.startsWithIgnoreCase ("https://");

    if (! isWebAddress && ! (juce::File::isAbsolutePath (target) && juce::File (target).isDirectory()))
        return false;

    const auto result = ShellExecuteW (nullptr, L"open", target.toWideCharPointer(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR> (result) > 32;
}
