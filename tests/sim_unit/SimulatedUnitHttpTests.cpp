/*
 * Checks the simulated unit's HTTP side with one-shot GET requests from LoopbackPeer. It covers
 * the identity and info pages, knob requests and how they are recorded, delayed knob application,
 * and the faults that change a page or the connection. The fixture starts one unit per test with a
 * fixed serial and reports turned off. get reads until the unit closes or the idle time passes.
 * Fault tests set a fault, make one request, and read the unit's request record to see that the
 * request was logged.
 */
#include "LoopbackPeer.h"
#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using SimUnit::Fault;

namespace
{

class SimulatedUnitHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        config.serial = "AB12345678";
        config.reportPort = 50505; // only named by "/info" here; no reports go out
        config.reportsPerSecond = 0;
        unit = std::make_unique<SimUnit::SimulatedUnit> (config);
        ASSERT_TRUE (unit->start()) << unit->getError();
    }

    LoopbackPeer::Reply get (const std::string& path, std::chrono::milliseconds idle = 2000ms)
    {
        // Every request goes to the loopback address on the unit's HTTP port, with the default 1
        // MiB byte limit.
        return LoopbackPeer::get ("127.0.0.1", unit->getHttpPort(), path, idle);
    }

    SimUnit::UnitConfig config;
    std::unique_ptr<SimUnit::SimulatedUnit> unit;
};

TEST_F (SimulatedUnitHttp, IdentityPageHoldsTypeWordAndSerialMarker)
{
    const auto reply = get ("/dinfo");

    EXPECT_TRUE (reply.closedByUnit);
    // At least 200 bytes separates the normal page from the shortPage fault, which is checked
    // below 200.
    EXPECT_GE (reply.bytes.size(), 200u);
    EXPECT_EQ (reply.bytes.find ("404"), std::string::npos);
    EXPECT_NE (reply.bytes.find ("ZENTRA"), std::string::npos);
    EXPECT_NE (reply.bytes.find ("SNR: \"AB12345678\""), std::string::npos);
}

TEST_F (SimulatedUnitHttp, InfoPageNamesTheReportPortSevenCharactersAfterPort)
{
    const auto reply = get ("/info");
    const auto word = reply.bytes.find ("port");

    ASSERT_NE (word, std::string::npos);
    EXPECT_GT (word, 0u);
    // The port value is read as five characters starting seven past the start of "port", and 50505
    // is the value set in SetUp. EXPECT_GT rules out a match at the very start of the reply.
    EXPECT_EQ (reply.bytes.substr (word + 7, 5), "50505");
    EXPECT_EQ (reply.bytes.find ("HTTP/1.1 500"), std::string::npos);
}

TEST_F (SimulatedUnitHttp, KnobRequestSetsKnobsAndIsRecordedWithPathAndTime)
{
    const auto before = std::chrono::steady_clock::now();
    // Pairs read as 0 to 127, 10 to 3, 22 to 1, 9 to x and 40 to 5. x is not a whole number, so
    // knob 9 stays 0, and the unit state tests show there is no knob 23 or higher, so 40 names no
    // knob.
    const auto reply = get ("/knob?0/127/10/3/22/1/9/x/40/5");
    const auto after = std::chrono::steady_clock::now();

    EXPECT_NE (reply.bytes.find ("200 OK"), std::string::npos);
    EXPECT_EQ (unit->getState().getKnob (0), 127);
    EXPECT_EQ (unit->getState().getKnob (10), 3);
    EXPECT_EQ (unit->getState().getKnob (22), 1);
    EXPECT_EQ (unit->getState().getKnob (9), 0);

    const auto requests = unit->getRequests().all();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/knob?0/127/10/3/22/1/9/x/40/5");
    // raw must match, byte for byte, the request that LoopbackPeer::get builds.
    EXPECT_EQ (requests[0].raw, "GET /knob?0/127/10/3/22/1/9/x/40/5 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The recorded time must fall between the clock readings taken around the request.
    EXPECT_GE (requests[0].time, before);
    EXPECT_LE (requests[0].time, after);
}

TEST (SimulatedUnitSlowApply, KnobRequestsAreAnsweredAtOnceAndAppliedLaterInOrder)
{
    SimUnit::UnitConfig config;
    // With a two-second delay, both replies below arrive before any knob changes.
    config.knobApplyDelay = 2000ms;
    SimUnit::SimulatedUnit unit (config);
    ASSERT_TRUE (unit.start()) << unit.getError();

    for (const std::string path : { "/knob?0/10/2/7", "/knob?0/20" })
    {
        const auto reply = LoopbackPeer::get ("127.0.0.1", unit.getHttpPort(), path);
        EXPECT_TRUE (reply.closedByUnit);
        EXPECT_NE (reply.bytes.find ("200 OK"), std::string::npos);
    }

    EXPECT_EQ (unit.getRequests().count(), 2u);
    // Checked right after the replies, well inside the delay.
    EXPECT_EQ (unit.getState().getKnob (0), 0);
    EXPECT_EQ (unit.getState().getKnob (2), 0);

    // Applied in the order they came, the first request never overwrites the second.
    const auto deadline = std::chrono::steady_clock::now() + 10s;

    // Polls every 10ms for up to 10s. Applying the requests out of order would leave knob 0 at 10
    // from the first request.
    while (! (unit.getState().getKnob (2) == 7 && unit.getState().getKnob (0) == 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (10ms);

    EXPECT_EQ (unit.getState().getKnob (2), 7);
    EXPECT_EQ (unit.getState().getKnob (0), 20);
}

TEST_F (SimulatedUnitHttp, PageFaultsShapeTheReply)
{
    // Each case pairs a fault with the path it affects, a check on the raw reply, and a label for
    // failure output.
    struct Case
    {
        Fault fault;
        std::string path;
        std::function<bool (const std::string&)> holds;
        const char* what;
    };

    const Case cases[] = {
        { Fault::notFound, "/dinfo", [] (auto& r) { return r.find ("HTTP/1.1 404") == 0 && r.find ("Error 404") != std::string::npos; }, "404 page" },
        { Fault::serverError, "/info", [] (auto& r) { return r.find ("HTTP/1.1 500") == 0; }, "500 page" },
        { Fault::shortPage, "/dinfo", [] (auto& r) { return r.size() < 200 && r.find ("SNR: \"AB12345678\"") != std::string::npos; }, "short page" },
        { Fault::noSerialMarker, "/dinfo", [] (auto& r) { return r.size() >= 200 && r.find ("SNR: \"") == std::string::npos; }, "no marker" },
        { Fault::otherSerial, "/dinfo", [] (auto& r) { return r.find ("SNR: \"BC23456789\"") != std::string::npos; }, "other serial" },
        { Fault::largePage, "/dinfo", [] (auto& r) { return r.size() > 20000 && r.find ("SNR: \"AB12345678\"") != std::string::npos; }, "large page" },
        { Fault::garbage, "/dinfo", [] (auto& r) { return r.size() == 300 && r.find ("HTTP/1.1") == std::string::npos; }, "garbage" },
    };

    for (const auto& c : cases)
    {
        // The fault is cleared right after its request, so the next case sees only its own fault.
        unit->setFault (c.fault, true);
        const auto reply = get (c.path);
        unit->setFault (c.fault, false);

        EXPECT_TRUE (reply.closedByUnit) << c.what;
        EXPECT_TRUE (c.holds (reply.bytes)) << c.what << ": " << reply.bytes.substr (0, 300);
    }

    // One recorded request per case, seven in all, shows that every faulted request was logged.
    EXPECT_EQ (unit->getRequests().count(), std::size (cases));
}

TEST_F (SimulatedUnitHttp, CloseWithoutReplyRecordsTheRequestAndSendsNothing)
{
    unit->setFault (Fault::closeWithoutReply, true);
    const auto reply = get ("/dinfo");

    // Connected, then closed with no bytes: the unit accepted and recorded the request but sent
    // nothing.
    EXPECT_TRUE (reply.connected);
    EXPECT_TRUE (reply.closedByUnit);
    EXPECT_TRUE (reply.bytes.empty());
    EXPECT_EQ (unit->getRequests().count(), 1u);
}

TEST_F (SimulatedUnitHttp, KeepOpenRepliesWithoutClosing)
{
    unit->setFault (Fault::keepOpen, true);
    // A 500ms idle makes get give up on the open connection, so closedByUnit stays false.
    const auto reply = get ("/dinfo", 500ms);

    EXPECT_FALSE (reply.closedByUnit);
    EXPECT_NE (reply.bytes.find ("SNR: \"AB12345678\""), std::string::npos);
}

TEST_F (SimulatedUnitHttp, SlowReplyArrivesWholeInSeveralReads)
{
    // The normal reply is taken first, to compare the slow one against byte for byte.
    const auto normal = get ("/dinfo").bytes;
    unit->setFault (Fault::slowReply, true);
    const auto reply = get ("/dinfo");

    EXPECT_TRUE (reply.closedByUnit);
    // More than three reads shows the reply came in pieces.
    EXPECT_GT (reply.reads, 3);
    EXPECT_EQ (reply.bytes, normal);
}

TEST_F (SimulatedUnitHttp, EndlessReplyNeverEnds)
{
    unit->setFault (Fault::endlessReply, true);
    // The 4 << 20 limit, 4194304 bytes, ends the read while the unit is still sending. The 2000ms
    // idle would end it if the data stopped.
    const auto reply = LoopbackPeer::get ("127.0.0.1", unit->getHttpPort(), "/dinfo", 2000ms, 4 << 20);

    EXPECT_FALSE (reply.closedByUnit);
    EXPECT_GE (reply.bytes.size(), size_t (4 << 20));
    EXPECT_EQ (reply.bytes.find ("HTTP/1.1 200 OK"), 0u);
}

TEST_F (SimulatedUnitHttp, RefuseAndSilentConnectFollowTheFaultsAndRecover)
{
    int error = 0;
    unit->setFault (Fault::refuse, true);
    // The refusal shows up through SO_ERROR as ECONNREFUSED.
    EXPECT_FALSE (LoopbackPeer::connects ("127.0.0.1", unit->getHttpPort(), 1000ms, &error));
    EXPECT_EQ (error, ECONNREFUSED);

    unit->setFault (Fault::refuse, false);
    unit->setFault (Fault::silentConnect, true);
    // A silent connect never completes, so poll times out and connects leaves error at ETIMEDOUT.
    EXPECT_FALSE (LoopbackPeer::connects ("127.0.0.1", unit->getHttpPort(), 1500ms, &error));
    EXPECT_EQ (error, ETIMEDOUT);

    unit->setFault (Fault::silentConnect, false);
    // With both faults cleared, the page is served again.
    EXPECT_NE (get ("/dinfo").bytes.find ("ZENTRA"), std::string::npos);
}

TEST_F (SimulatedUnitHttp, StopEndsOpenConnectionsAtOnceAndClosesThePort)
{
    unit->setFault (Fault::keepOpen, true);
    // The held request runs on its own thread with a 10s idle, so only the unit closing can end it
    // quickly.
    auto held = std::async (std::launch::async, [this] { return get ("/dinfo", 10000ms); });
    // Waits until the unit has recorded the request, so stop runs while the connection is still
    // open.
    ASSERT_TRUE (unit->getRequests().waitForCount (1, 5000ms));

    const auto start = std::chrono::steady_clock::now();
    unit->stop();

    // stop must return within a second despite the open connection.
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE (held.get().closedByUnit);
    // After stop, the port must no longer accept connections.
    EXPECT_FALSE (LoopbackPeer::connects ("127.0.0.1", unit->getHttpPort(), 1000ms));
}

} // namespace
