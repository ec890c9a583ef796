#pragma once

#include <juce_core/juce_core.h>

namespace RVL
{
// A text that one thread may replace while another reads it: every read is a copy of a
// whole value, never of a text that is being replaced.
class LockedText
{
public:
    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        return text;
    }

    void set (const juce::String& newText)
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        text = newText;
    }

private:
    mutable juce::SpinLock lock;
    juce::String text;
};
} // namespace RVL
