/*
 * Drives RVL::Broadcast over a simulated LAN of subnets and units and checks what a sweep records
 * and publishes. Each test builds the network first, then the Broadcast with the tree owner's
 * publisher, and runs broadcastToAllInterfaces on a worker. The sweep's own list (unitIps,
 * unitSerials, unitCount) is read under listLock. What reaches the ValueTree is checked both as
 * DEVICE_IP_LIST children and as the ordered changes a StateRecorder sees. Further cases cover
 * answer parsing, limits on units and listening time, the unicast fallback, abort, and destruction
 * while writes are still queued.
 */
#include "rvl_broadcast/Broadcast.h"

#include "state/StateIdentifiers.h"
#include "support/StateRecorder.h"
#include "support/TreeOwner.h"
#include "support/UnitLan.h"
#include "support/WorkerCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// The members are declared so that the network is built before, and destroyed after, the tree, its
// owner and the Broadcast.
class BroadcastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test early when the simulated network could not be set up, printing the
        // reason.
        ASSERT_TRUE (net.ok()) << net.error();
        state.setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr);
    }

    void TearDown() override
    {
        // The owner is closed before the Broadcast goes, so writes a sweep posted that have not
        // yet run are dropped rather than applied during teardown.
        owner.close();
        broadcast.reset();
    }

    void addSubnets (int count)
    {
        net.addSubnets (count);
        ASSERT_TRUE (net.ok()) << net.error();
    }

    SimUnit::SimulatedUnit& addUnit (int subnet, int last, const std::string& serial)
    {
        auto* unit = net.addUnit (subnet, last, serial);
        EXPECT_NE (unit, nullptr) << net.error();
        return *unit;
    }

    // A unit outside the simulated subnets, reached only by routing, at the address tests set as
    // fallbackAddress.
    SimUnit::SimulatedUnit& addFallbackUnit()
    {
        auto* unit = net.addRoutedUnit ("10.20.30.40", "FALLBACK01");
        EXPECT_NE (unit, nullptr) << net.error();
        return *unit;
    }

    // Made after the network, so that its pool thread lives in the computer's namespace.
    RVL::Broadcast& makeBroadcast()
    {
        broadcast = std::make_unique<RVL::Broadcast> ("ZENTRA", owner.publisher());
        return *broadcast;
    }

    // Runs one sweep on a worker and returns its result: 1 after a sweep and -1 when no interface
    // can be swept. The stored SERIAL is passed in, and a non-empty one keeps the sweep from
    // naming a candidate.
    int sweep()
    {
        return callOnWorker ([this] { return broadcast->broadcastToAllInterfaces (state[Ids::SERIAL].toString()); });
    }

    // Copies the first unitCount entries as "address serial" under listLock; entries past
    // unitCount may be left over from an earlier sweep and are skipped.
    juce::StringArray recordedIps()
    {
        const juce::ScopedLock sl (broadcast->listLock);
        juce::StringArray ips;

        for (int i = 0; i < broadcast->unitCount; ++i)
            ips.add (broadcast->unitIps[i] + " " + broadcast->unitSerials[i]);

        return ips;
    }

    // What reached the tree, one "address serial" per DEVICE_IP_LIST child; a child with neither
    // property shows as a single space.
    juce::StringArray listedUnits() const
    {
        juce::StringArray listed;

        for (const auto& item : state.getChildWithName (Ids::DEVICE_IP_LIST))
            listed.add (item[Ids::DEVICE_IP].toString() + " " + item[Ids::SERIAL].toString());

        return listed;
    }

    UnitLan net;
    juce::ValueTree state { "ZENTRA" };
    TreeOwner owner { state };
    std::unique_ptr<RVL::Broadcast> broadcast;
};

TEST_F (BroadcastTest, OneUnitIsRecordedListedAndPublishedOnTheMessageThreadInOrder)
{
    addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    makeBroadcast();
    StateRecorder recorder (state);
    // The length of the end log before the sweep, so that only lines this sweep adds are searched.
    const auto endLinesBefore = loggedText ("Zentravox").length();

    EXPECT_EQ (sweep(), 1);

    EXPECT_EQ (recordedIps(), juce::StringArray ("10.61.1.10 ZX26000001"));
    EXPECT_EQ (broadcast->candidateIp, "10.61.1.10");
    EXPECT_EQ (broadcast->candidateSerial, "ZX26000001");
    EXPECT_EQ (listedUnits(), juce::StringArray ("10.61.1.10 ZX26000001"));
    // BROADCAST rises, DEVICE_COUNT is reset to zero and then counts the unit, BROADCAST falls,
    // and only then does the list gain its DEVICE_IP child.
    EXPECT_EQ (recorder.events(), (std::vector<std::string> { "BROADCAST=1", "DEVICE_COUNT=0", "DEVICE_COUNT=1",
                                                             "BROADCAST=0", "+DEVICE_IP" }));
    EXPECT_EQ (recorder.changesOffMessageThread(), 0);
    EXPECT_TRUE (loggedText ("ZENTRA").contains ("1:::Start Broadcast To All Interfaces:::"));
    EXPECT_TRUE (loggedText ("ZENTRA").contains ("rvl_broadcast/Broadcast.cpp:::"));
    EXPECT_TRUE (loggedText ("Zentravox").substring (endLinesBefore).contains ("1:::Ended Broadcast To All Interfaces:::"));
}

TEST_F (BroadcastTest, TwoSubnetsAreProbedOneAfterAnotherInTableOrder)
{
    addSubnets (2);
    auto& first = addUnit (0, 10, "ZX26000001");
    auto& second = addUnit (1, 10, "ZX26000002");
    makeBroadcast();
    StateRecorder recorder (state);

    EXPECT_EQ (sweep(), 1);

    EXPECT_EQ (recordedIps(), juce::StringArray ("10.61.1.10 ZX26000001", "10.61.2.10 ZX26000002"));
    EXPECT_EQ (listedUnits(), recordedIps());
    EXPECT_EQ (first.getProbesAnswered(), 1);
    EXPECT_EQ (second.getProbesAnswered(), 1);

    // BROADCAST turns false as soon as the first probe ends. Only the first unit is the
    // candidate, with its serial for the caller to publish; the sweep publishes no serial.
    EXPECT_TRUE (recorder.containsInOrder ({ "BROADCAST=1", "DEVICE_COUNT=1", "BROADCAST=0", "DEVICE_COUNT=2" }));
    EXPECT_TRUE (recorder.valuesOf (Ids::SERIAL).empty());
    EXPECT_EQ (broadcast->candidateIp, "10.61.1.10");
    EXPECT_EQ (broadcast->candidateSerial, "ZX26000001");
    EXPECT_EQ (recorder.changesOffMessageThread(), 0);
}

TEST_F (BroadcastTest, AStoredSerialIsNeitherReplacedNorMakesACandidate)
{
    addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    // sweep() passes this stored serial in, so the unit found is recorded but not offered as a
    // candidate.
    state.setProperty (Ids::SERIAL, "ZX26009999", nullptr);
    makeBroadcast();

    EXPECT_EQ (sweep(), 1);

    EXPECT_EQ (recordedIps(), juce::StringArray ("10.61.1.10 ZX26000001"));
    EXPECT_EQ (state[Ids::SERIAL].toString(), "ZX26009999");
    EXPECT_TRUE (broadcast->candidateIp.isEmpty());
    EXPECT_TRUE (broadcast->candidateSerial.isEmpty());
}

// One answer-parsing case: the texts the answerer sends back to a single probe, and the entries
// expected in the sweep's list.
struct AnswerCase
{
    const char* what;
    std::vector<std::string> answers;
    std::vector<const char*> recorded; // "address serial"
};

// Lets gtest name a case by its label instead of printing its bytes.
std::ostream& operator<< (std::ostream& out, const AnswerCase& c)
{
    return out << c.what;
}

class BroadcastAnswerTest : public BroadcastTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P (BroadcastAnswerTest, AcceptsWholeTypeWordsAndRecordsEachAddressAndSerialOnce)
{
    addSubnets (1);
    // The answerer at host 10 of subnet 0 replies to the probe with each text in answers, in
    // order.
    const auto answerer = net.addAnswerer (0, 10, GetParam().answers);
    ASSERT_NE (answerer, nullptr) << net.error();

    // Any answer suppresses the fallback probe; this one would find a unit.
    auto& fallbackUnit = addFallbackUnit();

    makeBroadcast().fallbackAddress = "10.20.30.40";
    // A leftover empty entry; the list is rebuilt whenever any answer came, so this entry must be
    // gone even when no unit is recorded.
    state.getChildWithName (Ids::DEVICE_IP_LIST).appendChild (juce::ValueTree (Ids::DEVICE_IP), nullptr);

    EXPECT_EQ (sweep(), 1);

    juce::StringArray expected;

    for (const auto* unit : GetParam().recorded)
        expected.add (unit);

    EXPECT_EQ (recordedIps(), expected);
    EXPECT_EQ (listedUnits(), expected) << "the list is rebuilt whenever a probe got any answer";
    EXPECT_FALSE (state.hasProperty (Ids::CONNECTION)) << "an answer alone makes no unit the current one";
    EXPECT_EQ (answerer->probesSeen(), 1);
    EXPECT_EQ (fallbackUnit.getProbesAnswered(), 0);
}

// A unit is recorded only when the type word appears whole and in upper case; bytes that are not
// letters or digits may stand next to it. The same address with the same serial is recorded once,
// while a second serial from that address adds an entry.
INSTANTIATE_TEST_SUITE_P (
    Answers,
    BroadcastAnswerTest,
    ::testing::Values (
        AnswerCase { "twice", { "SN: \"ZX26000001\", ZENTRA", "SN: \"ZX26000001\", ZENTRA" }, { "10.61.1.10 ZX26000001" } },
        AnswerCase { "two_serials",
                     { "SN: \"ZX26000001\", ZENTRA", "SN: \"ZX26000002\", ZENTRA" },
                     { "10.61.1.10 ZX26000001", "10.61.1.10 ZX26000002" } },
        AnswerCase { "no_type_word", { "SN: \"ZX26000001\", firmware 1.0" }, {} },
        AnswerCase { "longer_word_after", { "SN: \"ZX26000001\", ZENTRAX" }, {} },
        AnswerCase { "longer_word_before", { "SN: \"ZX26000001\", 2ZENTRA" }, {} },
        AnswerCase { "lower_case", { "SN: \"ZX26000001\", zentra" }, {} },
        AnswerCase { "word_among_others", { "ZENTRAX ZENTRA:-\"ZX26000001\"" }, { "10.61.1.10 ZX26000001" } },
        AnswerCase { "no_colon", { "ZENTRA serial 12345" }, { "10.61.1.10 NTRA seria" } },
        AnswerCase { "short_after_colon", { "ZENTRA: 1234" }, { "10.61.1.10 234" } },
        AnswerCase { "ends_at_colon", { "ZENTRA:" }, { "10.61.1.10 " } },
        AnswerCase { "other_bytes_around", { "\xe9ZENTRA\xff: \"ZX26000001\"" }, { "10.61.1.10 ZX26000001" } },
        AnswerCase { "text_ends_at_zero_byte", { std::string ("ZENTRA: \"AB\0CDEFGH\"", 19) }, { "10.61.1.10 AB" } }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST_F (BroadcastTest, AFloodOfAnswersRecordsABoundedNumberOfUnits)
{
    addSubnets (1);
    std::vector<std::string> answers;

    // Sends 100 distinct serials from one address, more than maxUnits.
    for (int i = 0; i < 100; ++i)
        answers.push_back ("ZENTRA: \"ZX2600" + std::to_string (1000 + i) + "\"");

    const auto answerer = net.addAnswerer (0, 10, answers);
    ASSERT_NE (answerer, nullptr) << net.error();
    makeBroadcast();

    EXPECT_EQ (sweep(), 1);

    // The list stops at maxUnits and keeps the earliest answers, so entry 0 holds the first serial
    // sent.
    EXPECT_EQ (broadcast->unitCount, RVL::Broadcast::maxUnits);
    EXPECT_EQ (listedUnits().size(), RVL::Broadcast::maxUnits);
    EXPECT_EQ (broadcast->unitSerials[0], "ZX26001000");
}

TEST_F (BroadcastTest, AStreamOfAnswersHoldsAProbeOnlyForABoundedTime)
{
    addSubnets (1);
    const auto answerer = net.addAnswerer (0, 10, { "ZENTRA: \"ZX26000001\"" }, 100, 100);
    ASSERT_NE (answerer, nullptr) << net.error();
    makeBroadcast();

    // Answers every 100 ms for ten seconds; the probe stops listening five seconds after the first.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ (sweep(), 1);

    // Eight seconds is above the five-second listening limit but below the ten seconds the
    // answerer would keep going.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (8000));
    EXPECT_EQ (recordedIps(), juce::StringArray ("10.61.1.10 ZX26000001"));
}

TEST_F (BroadcastTest, WithoutAnyAnswerTheFallbackAddressIsProbedByUnicast)
{
    addSubnets (2);
    auto& fallbackUnit = addFallbackUnit();
    makeBroadcast();
    // A leftover empty entry, which listedUnits shows as " "; with no answer at all, the list is
    // not rebuilt.
    state.getChildWithName (Ids::DEVICE_IP_LIST).appendChild (juce::ValueTree (Ids::DEVICE_IP), nullptr);

    // No fallback address: nothing found, and the earlier list stays.
    EXPECT_EQ (sweep(), 1);
    EXPECT_EQ (recordedIps(), juce::StringArray());
    EXPECT_EQ (listedUnits(), juce::StringArray (" "));
    EXPECT_EQ (fallbackUnit.getProbesAnswered(), 0);

    // The fallback is asked by one unicast probe, and only after the subnets gave no answer.
    broadcast->fallbackAddress = "10.20.30.40";
    EXPECT_EQ (sweep(), 1);
    EXPECT_EQ (recordedIps(), juce::StringArray ("10.20.30.40 FALLBACK01"));
    EXPECT_EQ (listedUnits(), recordedIps());
    EXPECT_EQ (fallbackUnit.getProbesAnswered(), 1);
}

TEST_F (BroadcastTest, LoopbackOnlyFailsAndEmptiesTheList)
{
    // No subnets are added, so only loopback is present and the sweep fails with -1.
    makeBroadcast();
    state.getChildWithName (Ids::DEVICE_IP_LIST).appendChild (juce::ValueTree (Ids::DEVICE_IP), nullptr);
    const auto endLinesBefore = loggedText ("Zentravox").length();
    const auto startLinesBefore = loggedText ("ZENTRA").length();

    EXPECT_EQ (sweep(), -1);

    // Even a failed sweep empties the list and leaves BROADCAST false; it logs its start line but
    // no end line.
    EXPECT_EQ (state.getChildWithName (Ids::DEVICE_IP_LIST).getNumChildren(), 0);
    EXPECT_FALSE ((bool) state[Ids::BROADCAST]);
    EXPECT_EQ (loggedText ("Zentravox").length(), endLinesBefore);
    EXPECT_TRUE (loggedText ("ZENTRA").substring (startLinesBefore).contains ("Start Broadcast To All Interfaces"));
}

TEST_F (BroadcastTest, AbortEndsTheWaitAndSkipsTheFallback)
{
    addSubnets (3);
    auto& fallbackUnit = addFallbackUnit();
    makeBroadcast().fallbackAddress = "10.20.30.40";

    std::atomic<bool> done { false };
    // A thread of its own leaves this thread free to pump messages, raise the abort flag and time
    // how soon the sweep notices it.
    std::thread worker ([&] { EXPECT_EQ (broadcast->broadcastToAllInterfaces ({}), 1); done = true; });
    // BROADCAST turning true on the message thread shows that the sweep has begun probing.
    EXPECT_TRUE (pumpUntil ([&] { return (bool) state[Ids::BROADCAST]; }));

    // Three silent subnets keep the sweep waiting for three seconds; the abort ends it now.
    const auto abortedAt = std::chrono::steady_clock::now();
    broadcast->abortRequested = true;
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }));
    worker.join();
    EXPECT_LT (std::chrono::steady_clock::now() - abortedAt, std::chrono::milliseconds (1500));

    // Going away ends the probes still queued; the fallback unit was never asked.
    broadcast.reset();
    EXPECT_EQ (fallbackUnit.getProbesAnswered(), 0);
}

TEST_F (BroadcastTest, ASecondSweepOverwritesFromTheStartAndUnitCountBoundsTheResult)
{
    addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    addUnit (0, 11, "ZX26000002");
    addUnit (0, 12, "ZX26000003");
    makeBroadcast();

    EXPECT_EQ (sweep(), 1);
    ASSERT_EQ (recordedIps().size(), 3);
    // The third recorded address; every other unit is stopped, so the second sweep finds only this
    // one.
    const auto survivor = broadcast->unitIps[2];

    for (auto& unit : net.units)
        if (unit->getConfig().bindAddress != survivor.toStdString())
            unit->stop();

    EXPECT_EQ (sweep(), 1);

    // The second sweep writes from index 0, and unitCount alone marks how much of the arrays is
    // current.
    EXPECT_EQ (broadcast->unitCount, 1);
    EXPECT_EQ (broadcast->unitIps[0], survivor);
    EXPECT_EQ (broadcast->unitIps.size(), 3) << "entries beyond unitCount are left from the first sweep";
    // The list is rebuilt by a posted write, which may still be queued when the sweep returns.
    EXPECT_TRUE (pumpUntil ([this] { return listedUnits().size() == 1; })) << listedUnits().joinIntoString (", ");
}

TEST_F (BroadcastTest, AListRebuildPostedBeforeDestructionChangesNothing)
{
    addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    makeBroadcast();

    // The sweep's writes stay queued: the message loop does not run until it has ended. The
    // owner's teardown stops taking them first.
    std::thread ([this] { broadcast->broadcastToAllInterfaces ({}); }).join();
    owner.close();
    broadcast.reset();
    // Lets any queued messages run before the checks, which must find the tree untouched.
    pumpUntil ([] { return true; });

    EXPECT_EQ (state.getChildWithName (Ids::DEVICE_IP_LIST).getNumChildren(), 0);
    EXPECT_FALSE (state.hasProperty (Ids::DEVICE_COUNT)) << "nothing a sweep handed over lands once its owner's teardown has begun";
    EXPECT_FALSE ((bool) state[Ids::BROADCAST]);
}
} // namespace
