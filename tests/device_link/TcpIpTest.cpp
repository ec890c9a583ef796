/*
 * Exercises the RVL::TcpIp HTTP client against a SimulatedUnit listening on the loopback address,
 * with a fresh unit, state tree and client for each test. The fixture starts the unit, copies its
 * HTTP port into the tree and only then builds the client on that tree, so every request goes to
 * that unit. Tests switch faults on the unit before calling the client. They then read back the
 * return value, the last response, the unit's record of requests, the elapsed time or the tree.
 * Status 1 marks a completed exchange, -3 a missing path or host, and -6 a refused connect.
 */
#include "rvl_tcp_ip/TcpIp.h"

#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using SimUnit::Fault;

namespace
{
class TcpIpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unit = std::make_unique<SimUnit::SimulatedUnit> (unitConfig());
        // ASSERT_TRUE ends SetUp on a failed start and shows the unit's error text, so no test
        // body runs against a unit that is not listening.
        ASSERT_TRUE (unit->start()) << unit->getError();

        state.setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr);
        // The port comes from the running unit rather than a fixed number, and it is in the tree
        // before the client is built on that tree.
        state.setProperty (Ids::HTTP_PORT, unit->getHttpPort(), nullptr);
        client = std::make_unique<RVL::TcpIp> ("ZENTRA", state);
    }

    // Later tests look for these values in replies: the serial in the /dinfo page and 50505 in the
    // /info reply.
    static SimUnit::UnitConfig unitConfig()
    {
        SimUnit::UnitConfig config;
        config.serial = "AB12345678";
        config.reportPort = 50505;
        config.reportsPerSecond = 0;
        return config;
    }

    static juce::String logText()
    {
        juce::String text;

        // Joins every .txt file directly inside the ZENTRA folder under XDG_DATA_HOME, where the
        // tests expect the client's error records. The files are joined in the order the search
        // returns them.
        for (const auto& file : juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                                    .getChildFile ("Ravolt Tonwerke/ZENTRA")
                                    .findChildFiles (juce::File::findFiles, false, "*.txt"))
            text << file.loadFileAsString();

        return text;
    }

    // Uses the steady clock so that changes to the system time do not upset the timing tests.
    static double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    std::unique_ptr<SimUnit::SimulatedUnit> unit;
    juce::ValueTree state { "ZENTRA" };
    std::unique_ptr<RVL::TcpIp> client;
};

TEST_F (TcpIpTest, SendsExactlyOneGetWithHostAndConnectionClose)
{
    const auto reply = client->getRequest ("/dinfo", "127.0.0.1");

    // The unit records requests as they arrive, so this waits up to five seconds for the first one
    // before its raw bytes are checked.
    ASSERT_TRUE (unit->getRequests().waitForCount (1, std::chrono::seconds (5)));
    // The request is exactly a request line, a Host header carrying the host argument, Connection:
    // close and the blank line, with nothing else sent.
    EXPECT_EQ (unit->getRequests().all().front().raw, "GET /dinfo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE (reply.startsWith ("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE (reply.contains ("SNR: \"AB12345678\""));
    // getRequest also stores what it returns as the last response.
    EXPECT_EQ (client->getLastResponse(), reply);
}

TEST_F (TcpIpTest, StatusRequestKeepsTheReplyAsLastResponse)
{
    // A status of 1 means the exchange completed, and the /info reply carries the report port set
    // in unitConfig.
    EXPECT_EQ (client->getRequestStatus ("/info", "127.0.0.1"), 1);
    EXPECT_TRUE (client->getLastResponse().contains ("\"port\": 50505"));
}

TEST_F (TcpIpTest, MissingPathOrHostFailsWithoutTouchingTheNetwork)
{
    // A successful request comes first, so the checks below can show that the failed calls leave
    // the stored response alone.
    client->getRequestStatus ("/info", "127.0.0.1");
    const auto previous = client->getLastResponse();

    struct Case
    {
        juce::String path, host;
    };

    // The three cases are no path, neither, and no host, and each goes through both entry points.
    for (const auto& c : { Case { "", "127.0.0.1" }, Case { "", "" }, Case { "/dinfo", "" } })
    {
        EXPECT_EQ (client->getRequest (c.path, c.host), "Error");
        EXPECT_EQ (client->getRequestStatus (c.path, c.host), -3);
    }

    // Only the opening request reached the unit, so none of the six failed calls opened a
    // connection.
    EXPECT_EQ (unit->getRequests().count(), 1u);
    EXPECT_EQ (client->getLastResponse(), previous);

    // only the four calls without a path leave a record
    const auto log = logText();
    // Two cases lack a path and each is tried with both calls, giving 2 × 2 = 4 lines. The case
    // with only the host missing writes nothing.
    EXPECT_EQ (juce::StringArray::fromLines (log.trim()).size(), 4);
    // Each record is one line of fields joined by ':::'. It starts with the code 202 and the
    // message, names the source file, and ends in ':::' and CRLF.
    EXPECT_TRUE (log.startsWith ("202:::No webpage specified:::")) << log;
    EXPECT_TRUE (log.contains (":::rvl_tcp_ip/TcpIp.cpp:::")) << log;
    EXPECT_TRUE (log.endsWith (":::\r\n")) << log;
}

TEST_F (TcpIpTest, RefusedConnectionIsAFailedConnect)
{
    client->getRequestStatus ("/info", "127.0.0.1");
    // The earlier /info request leaves a response holding 50505 before the unit starts refusing.
    unit->setFault (Fault::refuse, true);

    EXPECT_EQ (client->getRequest ("/dinfo", "127.0.0.1"), "Error");
    // A refused connect returns -6, and the final check shows it does not overwrite the last
    // response.
    EXPECT_EQ (client->getRequestStatus ("/dinfo", "127.0.0.1"), -6);
    EXPECT_TRUE (client->getLastResponse().contains ("50505"));
}

TEST_F (TcpIpTest, UnitClosingWithoutReplyGivesAnEmptySuccess)
{
    client->getRequestStatus ("/info", "127.0.0.1");
    // Here the unit accepts the connection and closes it without sending a byte.
    unit->setFault (Fault::closeWithoutReply, true);

    // An empty reply still counts as a completed exchange: status 1, an empty last response, and
    // an empty string rather than "Error" from getRequest.
    EXPECT_EQ (client->getRequestStatus ("/dinfo", "127.0.0.1"), 1);
    EXPECT_TRUE (client->getLastResponse().isEmpty());
    EXPECT_EQ (client->getRequest ("/dinfo", "127.0.0.1"), "");
}

TEST_F (TcpIpTest, ReplyOnAnOpenConnectionEndsTwoSecondsAfterTheLastByte)
{
    // With keepOpen the unit sends the whole page but never closes. The reply can only end by the
    // client's wait of about two seconds after the last byte, and the 1.9 to 4.0 second window
    // allows for scheduling.
    unit->setFault (Fault::keepOpen, true);
    const auto start = std::chrono::steady_clock::now();
    const auto reply = client->getRequest ("/dinfo", "127.0.0.1");
    const auto seconds = secondsSince (start);

    EXPECT_TRUE (reply.contains ("SNR: \"AB12345678\"") && reply.endsWith ("</html>"));
    EXPECT_GE (seconds, 1.9);
    EXPECT_LT (seconds, 4.0);
}

TEST_F (TcpIpTest, RepliesInManyReadsArriveWhole)
{
    // Each fault is switched off after its request, so the two are tried one at a time.
    for (const auto fault : { Fault::largePage, Fault::slowReply })
    {
        unit->setFault (fault, true);
        const auto reply = client->getRequest ("/dinfo", "127.0.0.1");
        unit->setFault (fault, false);

        EXPECT_TRUE (reply.startsWith ("HTTP/1.1 200 OK") && reply.endsWith ("</body></html>")) << SimUnit::FaultSet::nameOf (fault);
    }

    // This length check shows largePage sends more than 20000 characters, so the whole-page check
    // above spanned many reads.
    unit->setFault (Fault::largePage, true);
    EXPECT_GT (client->getRequest ("/dinfo", "127.0.0.1").length(), 20000);
}

TEST_F (TcpIpTest, EndlessReplyStopsAtTheSizeLimit)
{
    // An endless reply never closes, so the client must stop once maxReplyBytes have arrived,
    // counted in UTF-8 bytes, and still report 1.
    unit->setFault (Fault::endlessReply, true);
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ (client->getRequestStatus ("/dinfo", "127.0.0.1"), 1);
    EXPECT_EQ (client->getLastResponse().getNumBytesAsUTF8(), (size_t) RVL::TcpIp::maxReplyBytes);
    // Ending well under five seconds shows that the size limit stopped the read, not a time limit.
    EXPECT_LT (secondsSince (start), 5.0);
}

TEST_F (TcpIpTest, TricklingReplyStopsAtTheTimeLimit)
{
    // Adding slowReply keeps the endless reply below the size limit, so maxRequestMs is what ends
    // it.
    unit->setFault (Fault::endlessReply, true);
    unit->setFault (Fault::slowReply, true);
    const auto start = std::chrono::steady_clock::now();
    const auto reply = client->getRequest ("/dinfo", "127.0.0.1");
    const auto seconds = secondsSince (start);

    EXPECT_TRUE (reply.startsWith ("HTTP/1.1 200 OK"));
    // The accepted window runs from 0.1 s before maxRequestMs to 1.5 s after it.
    EXPECT_GE (seconds, RVL::TcpIp::maxRequestMs / 1000.0 - 0.1);
    EXPECT_LT (seconds, RVL::TcpIp::maxRequestMs / 1000.0 + 1.5);
}

TEST_F (TcpIpTest, ProbeTellsAListeningPortFromRefusingAndBadAddresses)
{
    struct Case
    {
        juce::String ip;
        bool refuse;
        int expected;
    };

    // Only a reachable loopback address with the unit accepting gives 1. A refusing unit, an empty
    // string, a three-part address and text that is no address all give 0.
    const Case cases[] = {
        { "127.0.0.1", false, 1 },
        { "127.0.0.1", true, 0 },
        { "", false, 0 },
        { "127.0.0", false, 0 },
        { "not an address", false, 0 },
    };

    for (const auto& c : cases)
    {
        // The refuse fault is set on every pass, so each case runs with its own setting rather
        // than the previous one's.
        unit->setFault (Fault::refuse, c.refuse);
        client->setConnectedIp (c.ip);
        EXPECT_EQ (client->checkConnection(), c.expected) << c.ip << (c.refuse ? " refusing" : "");
    }
}

TEST_F (TcpIpTest, ProbeGivesUpOnAnUnansweredConnectAfterFiveSeconds)
{
    // With silentConnect the unit never answers the connect, so only the probe's own limit of
    // about five seconds can end it. The 4.9 to 7 s window allows for scheduling.
    unit->setFault (Fault::silentConnect, true);
    client->setConnectedIp ("127.0.0.1");
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ (client->checkConnection(), 0);
    EXPECT_GE (secondsSince (start), 4.9);
    EXPECT_LT (secondsSince (start), 7.0);
}

// A unit that never answers the connect: cancelling ends the request's connect at once
// rather than after its whole limit.
TEST_F (TcpIpTest, CancelEndsARequestWhoseConnectIsNotAnswered)
{
    unit->setFault (Fault::silentConnect, true);
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    std::thread worker ([&] { status = client->getRequestStatus ("/dinfo", "127.0.0.1"); });

    // The 300 ms pause gives the worker time to be waiting in its connect before cancelAll runs on
    // the test thread.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    client->cancelAll();
    worker.join();

    EXPECT_EQ (status, RVL::TcpIp::requestNotConnected);
    // Ending before three quarters of connectTimeoutMs shows that the cancel ended the connect,
    // not the timeout.
    EXPECT_LT (secondsSince (start), RVL::TcpIp::connectTimeoutMs / 1000.0 * 0.75);
}

// Only the tree's owner writes the tree: a worker aims the probe, the message thread records
// the address.
TEST_F (TcpIpTest, ConnectedIpSetOnAWorkerIsUsedAtOnceAndLeavesTheTreeToTheMessageThread)
{
    // -99 matches neither probe result, so a probe that never wrote its answer would show.
    int probe = -99;
    std::thread worker ([&]
                        {
                            client->setConnectedIp ("127.0.0.1");
                            probe = client->checkConnection();
                        });
    worker.join();

    EXPECT_EQ (probe, 1);

    // Messages run in the order they were posted: once this one has run, so would have
    // anything the worker posted.
    auto pumped = std::make_shared<std::atomic<bool>> (false);
    // The flag is held by a shared_ptr, so the posted lambda still has a live flag even if it runs
    // after the test has returned.
    juce::MessageManager::callAsync ([pumped] { *pumped = true; });
    ASSERT_TRUE (pumpUntil ([pumped] { return pumped->load(); }));
    // By now any message the worker could have posted has run. A missing property therefore means
    // the worker neither wrote the tree nor asked the message thread to.
    EXPECT_FALSE (state.hasProperty (Ids::SLAVE_CONNECTED_IP)) << "nothing written or posted from the worker";

    // The test body runs on the message thread, so here the property is written before
    // setConnectedIp returns.
    client->setConnectedIp ("127.0.0.1");
    EXPECT_EQ (state[Ids::SLAVE_CONNECTED_IP], "127.0.0.1") << "written at once on the message thread";
}

TEST_F (TcpIpTest, FollowsTheRootDeviceIpAndTheRedirectedTree)
{
    // Setting DEVICE_IP on the root moves the client's address and records it in
    // SLAVE_CONNECTED_IP at once.
    state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
    EXPECT_EQ (client->getConnectedIp(), "127.0.0.1");
    EXPECT_EQ (state[Ids::SLAVE_CONNECTED_IP], "127.0.0.1");

    juce::ValueTree listItem (Ids::DEVICE_IP);
    state.appendChild (listItem, nullptr);
    // A child whose type and property are both named DEVICE_IP is ignored, because only the root's
    // property is followed.
    listItem.setProperty (Ids::DEVICE_IP, "127.0.0.9", nullptr);
    EXPECT_EQ (client->getConnectedIp(), "127.0.0.1");
    EXPECT_EQ (state[Ids::SLAVE_CONNECTED_IP], "127.0.0.1");

    juce::ValueTree replacement ("ZENTRA");
    replacement.setProperty (Ids::DEVICE_IP, "127.0.0.5", nullptr);
    // Assigning a new tree to state moves the tree's listeners onto it. The client takes the
    // replacement's DEVICE_IP without writing SLAVE_CONNECTED_IP into the new tree.
    state = replacement;
    EXPECT_EQ (client->getConnectedIp(), "127.0.0.5");
    EXPECT_FALSE (state.hasProperty (Ids::SLAVE_CONNECTED_IP));
}

TEST_F (TcpIpTest, QuitRequestSetsTheExitFlag)
{
    state.setProperty (Ids::TCP_QUIT, 1, nullptr);
    // The exit flag is already set when setProperty returns.
    EXPECT_EQ (state[Ids::TCP_EXIT], juce::var (true));
}

TEST (TcpIpPort, WithoutHttpPortTheClientUsesPort80)
{
    auto config = SimUnit::UnitConfig();
    config.bindAddress = "127.0.0.80"; // port 80 of its own address, apart from other tests
    config.httpPort = 80;
    SimUnit::SimulatedUnit unit (config);
    ASSERT_TRUE (unit.start()) << unit.getError();

    // No HTTP_PORT is set in this tree, so both the request and the probe must reach the unit on
    // port 80.
    juce::ValueTree state ("ZENTRA");
    RVL::TcpIp client ("ZENTRA", state);
    client.setConnectedIp ("127.0.0.80");

    EXPECT_EQ (client.getRequestStatus ("/dinfo", "127.0.0.80"), 1);
    EXPECT_EQ (client.checkConnection(), 1);
}
} // namespace
