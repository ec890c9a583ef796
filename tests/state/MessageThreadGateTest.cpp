/*
 * Checks MessageThreadGate's guarantees, with the message loop driven by pumpUntil and pumpFor.
 * close waits for a call already running on the message thread. Calls still queued when the gate
 * closes are dropped. A call may destroy the gate, and the queued calls behind it then never run.
 */
#include "state/MessageThreadGate.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (MessageThreadGateTest, ACallRunningOnTheMessageThreadHoldsUpCloseOnAnotherThreadUntilItReturns)
{
    RVL::MessageThreadGate gate;
    std::atomic<bool> callReturned { false };
    std::atomic<bool> closeReturned { false };
    std::atomic<bool> callReturnedBeforeClose { false };
    std::thread closer;

    gate.post ([&]
               {
                   // close is called from a second thread while this call is still running. The
                   // 200ms sleep gives close time to return early if it did not wait.
                   closer = std::thread ([&]
                                         {
                                             gate.close();
                                             // Read right after close returns, so it is true only
                                             // if the call had already finished.
                                             callReturnedBeforeClose = callReturned.load();
                                             closeReturned = true;
                                         });

                   juce::Thread::sleep (200);
                   EXPECT_FALSE (closeReturned.load()) << "close() returned while the call was running";
                   callReturned = true;
               });

    ASSERT_TRUE (pumpUntil ([&] { return closeReturned.load(); }));
    closer.join();
    EXPECT_TRUE (callReturnedBeforeClose.load());
}

TEST (MessageThreadGateTest, CallsStillQueuedWhenTheGateIsClosedNeverRun)
{
    RVL::MessageThreadGate gate;
    std::atomic<int> calls { 0 };

    gate.post ([&] { ++calls; });
    ASSERT_TRUE (pumpUntil ([&] { return calls == 1; })) << "an open gate lets its calls through";

    // Two calls are posted from another thread, but close runs before any pumping, so neither
    // runs. The post after close is dropped as well.
    std::thread ([&]
                 {
                     gate.post ([&] { ++calls; });
                     gate.post ([&] { ++calls; });
                 })
        .join();
    gate.close();
    gate.post ([&] { ++calls; });
    pumpFor (100);

    EXPECT_EQ (calls, 1);
}

TEST (MessageThreadGateTest, ACallMayDeleteTheOwnerOfItsGateAndCallsQueuedBehindItNeverRun)
{
    auto gate = std::make_unique<RVL::MessageThreadGate>();
    std::atomic<int> calls { 0 };

    gate->post ([&]
                {
                    ++calls;
                    // Destroys the gate from inside one of its own calls.
                    gate.reset();
                });
    gate->post ([&] { ++calls; });

    ASSERT_TRUE (pumpUntil ([&] { return gate == nullptr; }));
    pumpFor (100);
    EXPECT_EQ (calls, 1);
}
} // namespace
