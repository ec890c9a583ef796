#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Lets the changes the plug-in makes to its parameters by itself on the message thread (the
// unit's reports, the Dual Mono copy) reach the host only while the host has the plug-in
// active, or has never prepared it (the standalone before audio starts, a scan, a test).
//
// Inside a host the message thread is the plug-in's own, and a host tears down its side of
// the plug-in (the VST3 edit controller and its component handler) on its own thread once it
// has deactivated the plug-in, without waiting for the message thread. A change that tells
// the host after that reaches objects that are going or gone.
class HostNotificationGate
{
public:
    static constexpr int closeWaitLimitMs = 1000;

    // Message thread: runs notify, which tells the host, and returns true while the gate is
    // open; returns false without running it while the gate is closed.
    template <typename Notify>
    bool pass (Notify&& notify)
    {
        ++passing;
        const juce::ScopeGuard passed { [this] { --passing; } };

        if (! isOpen.load())
            return false;

        notify();
        return true;
    }

    // The host's thread, when it prepares the plug-in.
    void open() noexcept;

    // The host's thread, when it deactivates the plug-in: closes the gate, then waits until a
    // change passing on the message thread has told the host. No lock is held while it waits.
    // The wait is bounded: a host that made its side of a notification wait for this thread
    // would otherwise hang for good.
    void close();

private:
    // Each side writes its own atomic and then reads the other's (both sequentially
    // consistent), so a pass that starts after close has read the count sees the gate shut.
    std::atomic<bool> isOpen { true };
    std::atomic<int> passing { 0 };
};
