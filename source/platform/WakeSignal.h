#pragma once

#include <functional>
#include <memory>

// A wake-up that any thread can give to the message thread without allocating or taking a
// lock: on Linux an eventfd that JUCE's message loop watches, on Windows a message posted to
// a hidden window of the message thread (when the system refuses the post, the window's slow
// timer delivers the raise). After raise() the callback runs on the message thread; raises
// that come before it runs are merged into one call.
class WakeSignal
{
public:
    explicit WakeSignal (std::function<void()> callbackOnMessageThread);

    // Stops watching. A callback already on its way may still run once; it keeps what it
    // uses alive itself.
    ~WakeSignal();

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    // Whether the signal could be made (on Windows only on the message thread); without it
    // raise() does nothing.
    bool isValid() const noexcept;

    // Any thread: one system call, no allocation, no lock.
    void raise() noexcept;

private:
    struct Handle;
    std::shared_ptr<Handle> handle;
};
