#pragma once

#include <functional>
#include <memory>

// A wake-up that any thread can give to the message thread without allocating or taking a
// lock: a Linux eventfd that JUCE's message loop watches. After raise() the callback runs on
// the message thread; raises that come before it runs are merged into one call.
class WakeSignal
{
public:
    explicit WakeSignal (std::function<void()> callbackOnMessageThread);

    // Stops watching. A callback already on its way may still run once; it keeps what it
    // uses alive itself.
    ~WakeSignal();

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    // Whether the signal could be made; without it raise() does nothing.
    bool isValid() const noexcept;

    // Any thread: one system call, no allocation, no lock.
    void raise() noexcept;

private:
    struct Handle;
    std::shared_ptr<Handle> handle;
};
