#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// Hands parameter changes made on host threads (automation, the audio callback) over to the
// message thread without allocating, locking or posting anything on the host thread.
//
// Each knob index has one preallocated atomic slot holding the latest value together with a
// sequence number, so a newer change of the same knob replaces an older one that has not
// been taken yet. Every tick the message thread takes the pending slots and applies them in
// the order in which they were changed.
class ParameterChangeQueue : private juce::Timer
{
public:
    static constexpr int numSlots = 23; // the unit's knob indices 0 to 22
    static constexpr int tickMs = 5;

    using Apply = std::function<void (int knobIndex, float value)>;

    // apply runs on the message thread, from drain().
    explicit ParameterChangeQueue (Apply applyOnMessageThread);
    ~ParameterChangeQueue() override;

    // Any thread. Wait-free; an index outside 0 to 22 is ignored.
    void push (int knobIndex, float value) noexcept;

    // Message thread: applies every change pushed so far, oldest first. The timer calls it
    // every tick; callers that need the changes applied at once may call it too. A call made
    // from inside apply returns at once.
    void drain();

private:
    void timerCallback() override;

    Apply apply;
    std::array<std::atomic<uint64_t>, numSlots> slots {}; // sequence << 32 | value bits
    std::atomic<uint32_t> lastSequence { 0 };
    std::array<uint32_t, numSlots> takenSequence {}; // message thread only
    bool draining = false;                            // message thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeQueue)
};
