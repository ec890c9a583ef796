#pragma once

#include "platform/WakeSignal.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// Hands parameter changes made on host threads (automation, the audio callback) over to the
// message thread without allocating, locking or posting anything on the host thread.
//
// Each knob index has one preallocated atomic slot per kind of entry, holding the latest
// value together with a sequence number, so a newer entry of the same knob and kind replaces
// an older one that has not been taken yet. Every tick the message thread takes the pending
// slots and applies them in the order in which they were pushed. With nothing pending the
// timer rests; the first push after that wakes the message thread, which applies it at once
// and ticks again.
class ParameterChangeQueue : private juce::Timer
{
public:
    static constexpr int numKnobs = 23; // the unit's knob indices 0 to 22
    static constexpr int tickMs = 5;

    enum class Kind
    {
        changed, // the parameter took this value (in its own range) on the host thread
        setTo    // the parameter is to be set to this normalised value on the message thread
    };

    using Apply = std::function<void (int knobIndex, float value, Kind kind)>;

    // apply runs on the message thread, from drain().
    explicit ParameterChangeQueue (Apply applyOnMessageThread);
    ~ParameterChangeQueue() override;

    // Any thread. Wait-free; an index outside 0 to 22 is ignored.
    void push (int knobIndex, float value, Kind kind = Kind::changed) noexcept;

    // Message thread: applies every entry pushed so far, oldest first. The timer calls it
    // every tick; callers that need the changes applied at once may call it too. A call made
    // from inside apply returns at once. A setTo entry is passed over when a changed entry of
    // the same knob was pushed after it: that later value is the one the parameter holds.
    void drain();

    // Message thread: a setTo entry of this knob that has not been applied yet is passed
    // over, as when a changed entry comes after it: the parameter took a newer value on the
    // message thread itself.
    void passOverSet (int knobIndex) noexcept;

    // Any thread: while held, setTo entries wait in the queue (a later changed entry of the
    // same knob still ends them); once released, the waiting ones are applied at the next tick.
    void holdSets (bool hold) noexcept;

    // Any thread, once: afterwards nothing is applied any more. Returns when no drain is
    // running on another thread.
    void stop();

private:
    static constexpr int numSlots = 2 * numKnobs; // changed entries first, then setTo entries

    void timerCallback() override;
    bool hasPending() const noexcept;
    void wakeOnMessageThread();

    Apply apply;
    std::array<std::atomic<uint64_t>, numSlots> slots {}; // sequence << 32 | value bits
    std::atomic<uint32_t> lastSequence { 0 };
    std::array<uint32_t, numSlots> takenSequence {}; // message thread only
    bool draining = false;                            // message thread only
    std::atomic<bool> stopped { false };
    std::atomic<bool> setsHeld { false };
    std::atomic<int> drainsRunning { 0 };             // waited for by stop
    std::atomic<bool> resting { true };               // no tick comes until a push wakes one

    // The wake-up may still call once after the queue has gone; it reaches the queue
    // through this link only while the queue is there.
    struct Link
    {
        juce::CriticalSection lock;
        ParameterChangeQueue* queue = nullptr;
    };

    const std::shared_ptr<Link> link = std::make_shared<Link>();
    WakeSignal wakeSignal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeQueue)
};
