#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace RVL
{
// Calls posted to the message thread on behalf of an object that may be deleted on another
// thread, as a host deletes a plug-in on a thread of its own. A call posted with post() runs
// on the message thread only while the gate is open, and holds the gate's lock while it runs.
// close() takes that lock, so on any thread it waits for a call that is running, and no call
// runs after it has returned. The owner closes its gate first thing in its destructor, before
// anything the calls use goes: nothing queued runs once teardown begins.
//
// The lock is re-entrant: a call may close the gate itself, for instance by deleting its
// owner on the message thread. A call must not wait for a thread that may be closing the gate.
class MessageThreadGate
{
public:
    MessageThreadGate();
    ~MessageThreadGate();

    // From any thread. Calls posted from one thread run in the order they were posted.
    void post (std::function<void()> call);

    // From any thread; returns once no call runs, for good. It cannot be undone.
    void close();

    // From any thread: false from the moment close is called. Work done for the owner on
    // other threads asks this to learn whether the owner still wants it.
    bool isOpen() const noexcept { return gate->open; }

private:
    struct Gate
    {
        juce::CriticalSection lock;
        std::atomic<bool> open { true };
    };

    const std::shared_ptr<Gate> gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadGate)
};
} // namespace RVL
