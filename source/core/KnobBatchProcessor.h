#pragma once

#include "state/MessageThreadGate.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

// Carries knob values to the unit. Values are stored on the message thread; once the message
// thread has finished what it is doing, the ones stored meanwhile become one "/knob?" GET,
// sent on a thread of its own. Only one request is in flight at a time: values stored while
// it is go in the next request, built on the message thread as soon as it has ended. Of
// several values stored for one parameter ID before a request is built only the last one is
// sent. Requests are numbered in the order they are built, and end in that order, answered
// or not.
class KnobBatchProcessor
{
public:
    KnobBatchProcessor();
    ~KnobBatchProcessor();

    // Returns the number of the request that carries the value.
    juce::uint32 setKnobValue (const juce::String& parameterID, float value, const juce::String& host, int port);

    // Any thread: nothing while the request of that number has not ended; then whether the
    // unit answered it (false when it failed, or went unsent for want of an address). The
    // outcomes of the last outcomesKept requests are kept; an older request counts as answered.
    std::optional<bool> answerTo (juce::uint32 request) const noexcept;

    static constexpr juce::uint32 outcomesKept = 256;

    // Any thread, once: values stored or still waiting are dropped from here on. Returns when
    // no request is being built on another thread; a request already sent runs to its end.
    void stop();

    static constexpr int connectTimeoutMs = 300;
    static constexpr int readWaitMs = 300;

    // A unit that keeps sending must not hold the one request thread: the reply is drained
    // for at most this long.
    static constexpr int maxDrainMs = 2000;

private:
    // What the batcher and its request jobs share: a job that outlives the batcher still finds
    // it, and what it posts to the message thread runs only while the batcher is there.
    struct Shared
    {
        void end (juce::uint32 request, bool answered) noexcept;

        juce::CriticalSection lock;
        juce::HashMap<juce::String, float> pendingValues;        // guarded by lock
        juce::String targetHost;                                  // guarded by lock
        int targetPort = 80;                                      // guarded by lock
        bool inFlight = false;                                    // guarded by lock
        bool sendPosted = false;                                  // guarded by lock
        bool stopped = false;                                     // guarded by lock
        juce::uint32 gatheringRequest = 1;                        // guarded by lock
        std::atomic<juce::uint32> lastEnded { 0 };
        std::array<std::atomic<bool>, outcomesKept> answered {};
        RVL::MessageThreadGate messageCalls;

        // Called with lock held: has the waiting values sent once the message thread is free.
        void postSend (KnobBatchProcessor& batcher);
    };

    // Message thread: the values waiting become the next request, unless one is in flight.
    void sendWaitingValues();

    // Whether the unit answered: the request went out and a reply began.
    static bool sendKnobRequest (const juce::String& host, int port, const juce::String& path);

    const std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    juce::ThreadPool requestPool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobBatchProcessor)
};
