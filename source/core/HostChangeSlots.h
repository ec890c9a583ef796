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
// Each knob index has one slot: the latest value and the number of the change that wrote it;
// a slot whose number moved since the message thread last took it is dirty. A slot is written
// only by its parameter's listener, which JUCE tells of one change at a time. Dual Mono's slot
// also keeps the latest change that turned Dual Mono on, with channel 1's values at that
// moment: channel 1 may have moved on by the time the message thread sees the change.
//
// The first change after a drain wakes the message thread, which drains at once: it applies
// every dirty slot in the order the changes were made.
class HostChangeSlots : private juce::Timer
{
public:
    static constexpr int numKnobs = 23; // the unit's knob indices 0 to 22
    static constexpr int dualMonoIndex = 22;
    static constexpr int maxCarried = 7; // Dual Mono's channel-1 knobs

    using ChannelOne = std::array<float, maxCarried>;

    // channelOne is set only for a change that turned Dual Mono on: channel 1's values as the
    // change found them.
    using Apply = std::function<void (int knobIndex, float value, const ChannelOne* channelOne)>;

    // apply runs on the message thread, from drain(); woken runs there after each drain that a
    // wake-up started, once no change is being handled any more.
    HostChangeSlots (Apply applyOnMessageThread, std::function<void()> wokenOnMessageThread);
    ~HostChangeSlots() override;

    // Any thread, from the parameter's listener. Wait-free; an index outside 0 to 22 is ignored.
    void push (int knobIndex, float value) noexcept;

    // The same for a change of Dual Mono that turns it on (value 0.5 or more).
    void pushDualMonoOn (float value, const ChannelOne& channelOne) noexcept;

    // Message thread: applies every change pushed so far, oldest first. Callers that need the
    // changes applied at once may call it; a call made from inside apply returns at once.
    void drain();

    // Any thread: has woken run on the message thread soon, after a drain.
    void wake() noexcept;

    // Any thread, once: afterwards nothing is applied any more. Returns when no drain is
    // running on another thread.
    void stop();

    // Without a wake-up (on Windows, slots made off the message thread) the slots are
    // drained at this interval instead.
    static constexpr int fallbackTickMs = 5;

private:
    struct Change
    {
        uint32_t sequence;
        int knobIndex;
        float value;
        const ChannelOne* channelOne;
    };

    // Dual Mono's slot, written as a whole: version is odd while its listener writes it.
    struct DualMonoSlot
    {
        std::atomic<uint32_t> version { 0 };
        std::atomic<uint32_t> sequence { 0 };
        std::atomic<float> value { 0.0f };
        std::atomic<uint32_t> turnedOnSequence { 0 };
        std::atomic<float> turnedOnValue { 0.0f };
        std::array<std::atomic<float>, maxCarried> channelOne {};
    };

    struct DualMonoRead
    {
        uint32_t sequence, turnedOnSequence;
        float value, turnedOnValue;
        ChannelOne channelOne;
    };

    void timerCallback() override;
    void wakeOnMessageThread();
    uint32_t nextSequence() noexcept;
    void raiseWake() noexcept;
    void writeDualMono (float value, const ChannelOne* channelOne) noexcept;
    bool readDualMono (DualMonoRead& read) const noexcept;
    size_t takeChanges (std::array<Change, numKnobs + 1>& changes, DualMonoRead& dualMono, bool& deferred);

    Apply apply;
    std::function<void()> woken;
    std::array<std::atomic<uint64_t>, numKnobs> slots {}; // sequence << 32 | value bits; Dual Mono's unused
    DualMonoSlot dualMonoSlot;
    std::atomic<uint32_t> lastSequence { 0 };
    std::array<uint32_t, numKnobs> takenSequence {}; // message thread only
    uint32_t takenTurnedOn = 0;                        // message thread only
    bool draining = false;                            // message thread only
    std::atomic<bool> stopped { false };
    std::atomic<int> drainsRunning { 0 };             // waited for by stop
    std::atomic<bool> wakePending { false };          // a wake-up is on its way

    // The wake-up may still call once after the slots have gone; it reaches them through this
    // link only while they are there.
    struct Link
    {
        juce::CriticalSection lock;
        HostChangeSlots* slots = nullptr;
    };

    const std::shared_ptr<Link> link = std::make_shared<Link>();
    WakeSignal wakeSignal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostChangeSlots)
};
