#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

// Carries knob values to the unit. Values are stored from any thread; every tick the ones
// stored since the last request become one "/knob?" GET, sent on a thread of its own. Only
// one request is in flight at a time, and of several values stored for one parameter ID
// before a request is built only the last one is sent. The timer ticks only while values
// wait to be sent. Requests are numbered in the order they are built, and end in that order,
// answered or not.
class KnobBatchProcessor : private juce::Timer
{
public:
    KnobBatchProcessor();
    ~KnobBatchProcessor() override;

    // Returns the number of the request that carries the value.
    juce::uint32 setKnobValue (const juce::String& parameterID, float value, const juce::String& host, int port);

    // Any thread: nothing while the request of that number has not ended; then whether the
    // unit answered it (false when it failed, or went unsent for want of an address). The
    // outcomes of the last outcomesKept requests are kept; an older request counts as answered.
    std::optional<bool> answerTo (juce::uint32 request) const noexcept;

    static constexpr juce::uint32 outcomesKept = 256;

    // Any thread, once: values stored or still waiting are dropped from here on. Returns when
    // no tick is running on another thread; a request already sent runs to its end.
    void stop();

    static constexpr int tickMs = 5;
    static constexpr int connectTimeoutMs = 300;
    static constexpr int readWaitMs = 300;

    // A unit that keeps sending must not hold the one request thread: the reply is drained
    // for at most this long.
    static constexpr int maxDrainMs = 2000;

private:
    void timerCallback() override;

    struct Progress
    {
        void end (juce::uint32 request, bool answered) noexcept;

        std::atomic<bool> inFlight { false };
        std::atomic<juce::uint32> lastEnded { 0 };
        std::array<std::atomic<bool>, outcomesKept> answered {};
    };

    // Whether the unit answered: the request went out and a reply began.
    static bool sendKnobRequest (const juce::String& host, int port, const juce::String& path);

    juce::CriticalSection lock; // also held for a whole tick
    juce::HashMap<juce::String, juce::String> pendingValues;
    juce::ThreadPool requestPool { 1 };
    juce::String targetHost;
    int targetPort = 80;
    bool ticking = false; // guarded by lock
    bool stopped = false; // guarded by lock
    juce::uint32 gatheringRequest = 1; // guarded by lock
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobBatchProcessor)
};
