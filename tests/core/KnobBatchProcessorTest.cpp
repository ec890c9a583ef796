/*
 * Drives KnobBatchProcessor against a SimulatedUnit on the loopback address. Values stored per
 * knob id must leave as one HTTP GET of "/knob?id/value/..." pairs, holding the last value of each
 * id. A new request waits for the one in flight, and values given without a host are dropped.
 * SetUp starts the unit, and every value goes through set(). waitForRequests pumps the message
 * loop until the unit has logged enough requests.
 */
#include "core/KnobBatchProcessor.h"

#include "support/KnobRequests.h"
#include "support/MessagePump.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{
class KnobBatchProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (unit.start()) << unit.getError();
    }

    void set (const juce::String& id, float value, const juce::String& host = "127.0.0.1")
    {
        batcher->setKnobValue (id, value, host, unit.getHttpPort());
    }

    bool waitForRequests (size_t count)
    {
        return pumpUntil ([&] { return unit.getRequests().count() >= count; }, 5000);
    }

    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    // Held by unique_ptr so a test can destroy the batcher in the middle of a request with
    // reset().
    std::unique_ptr<KnobBatchProcessor> batcher = std::make_unique<KnobBatchProcessor>();
};

TEST_F (KnobBatchProcessorTest, SendsOneExactGetWithTheLastValuePerId)
{
    for (int value = 1; value <= 10; ++value)
        set ("0", (float) value);

    ASSERT_TRUE (waitForRequests (1));
    // The extra 50 ms of pumping lets any stray second request show up before the count of exactly
    // one is checked.
    pumpFor (50);

    const auto requests = unit.getRequests().all();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].raw, "GET /knob?0/10 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ (unit.getState().getKnob (0), 10);
}

TEST_F (KnobBatchProcessorTest, PairsFollowTheMapsSlotOrder)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> stored;
        std::string path;
    };

    // Pairs come out in the slot order of the batcher's map, not in the order of the set calls.
    // Ids 5 and 11 share a slot, so the later key comes first, and an id set twice keeps one pair
    // with its last value.
    const Case cases[] = {
        { { { "10", 3.0f }, { "0", 127.0f }, { "22", 1.0f } }, "/knob?0/127/10/3/22/1" },
        { { { "5", 255.0f }, { "11", 40.0f } }, "/knob?11/40/5/255" }, // one slot: the later key first
        { { { "11", 40.0f }, { "5", 255.0f } }, "/knob?5/255/11/40" },
        { { { "21", 7.0f }, { "3", 8.0f }, { "21", 9.0f } }, "/knob?3/8/21/9" },
    };

    size_t expectedRequests = 0;

    for (const auto& c : cases)
    {
        for (const auto& [id, value] : c.stored)
            set (id, value);

        // Each case must add exactly one new request, and only the newest logged request is
        // compared.
        ASSERT_TRUE (waitForRequests (++expectedRequests));
        EXPECT_EQ (unit.getRequests().all().back().path, c.path);
    }
}

TEST_F (KnobBatchProcessorTest, WaitsForTheRequestInFlightThenSendsAtOnce)
{
    unit.setFault (SimUnit::Fault::keepOpen, true); // the job drains the open reply for 300 ms
    set ("1", 50.0f);
    ASSERT_TRUE (waitForRequests (1));

    set ("1", 60.0f);
    set ("2", 70.0f);
    ASSERT_TRUE (waitForRequests (2));

    const auto requests = unit.getRequests().all();
    const auto gap = requests[1].time - requests[0].time;
    EXPECT_EQ (requests[1].path, "/knob?1/60/2/70");
    // The second batch waits out the first job's 300 ms drain, but the upper bound shows that it
    // then goes at once rather than on some later tick.
    EXPECT_GE (gap, 280ms);
    EXPECT_LT (gap, 600ms);
}

TEST_F (KnobBatchProcessorTest, ValuesWithoutHostAreDropped)
{
    // An empty host drops the values outright: the next request carries only "2/3", not the
    // earlier ids.
    set ("0", 1.0f, {});
    set ("1", 2.0f, {});
    pumpFor (50);
    EXPECT_EQ (unit.getRequests().count(), 0u);

    set ("2", 3.0f);
    ASSERT_TRUE (waitForRequests (1));
    EXPECT_EQ (unit.getRequests().all().front().path, "/knob?2/3");
}

TEST_F (KnobBatchProcessorTest, RefusingUnitCostsOneFailedConnectOnly)
{
    unit.setFault (SimUnit::Fault::refuse, true);
    set ("0", 1.0f);
    pumpFor (50);

    unit.setFault (SimUnit::Fault::refuse, false);
    set ("0", 2.0f);
    ASSERT_TRUE (waitForRequests (1));
    // The refused attempt is not retried with its old value: after the refusal ends, only the
    // newer "0/2" arrives.
    EXPECT_EQ (unit.getRequests().all().front().path, "/knob?0/2");
}

TEST_F (KnobBatchProcessorTest, DestroyedDuringARequestWaitsForTheJobWithinItsLimits)
{
    unit.setFault (SimUnit::Fault::endlessReply, true); // the job only ends at its drain limit
    set ("0", 1.0f);
    ASSERT_TRUE (waitForRequests (1));

    const auto start = std::chrono::steady_clock::now();
    // Destruction must wait for the stuck job, yet return within maxDrainMs plus one second of
    // slack, and it must send nothing more.
    batcher.reset();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT (took, std::chrono::milliseconds (KnobBatchProcessor::maxDrainMs + 1000));
    EXPECT_EQ (unit.getRequests().count(), 1u);
}
} // namespace
