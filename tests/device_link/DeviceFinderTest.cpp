/*
 * Tests RVL::DeviceFinder, which identifies a unit over HTTP and, when the stored address fails,
 * finds one with a Broadcast sweep. The fixture builds a TcpIp, a Broadcast and the finder over a
 * simulated LAN. Each step runs on a worker with a Stored snapshot taken from the tree on the
 * message thread. Steps that change state fill a StateChanges, which publishedOnWorker then writes
 * into the tree. Cases cover reading the /dinfo and /info pages, checking and loading the stored
 * unit, the whole search and its result codes, a retried sweep, and abort during a search.
 */
#include "rvl_device_finder/DeviceFinder.h"

#include "support/FixedPageServer.h"
#include "support/StateRecorder.h"
#include "support/TreeOwner.h"
#include "support/UnitLan.h"
#include "support/WorkerCall.h"

#include <gtest/gtest.h>

#include <chrono>

using SimUnit::Fault;

namespace
{
// The address a unit or host added at subnet 0, host 10 takes; both the simulated units and the
// page server use it.
const std::string unitIp = UnitLan::addressOn (0, 10);

// A 200 reply that closes its connection, with the body after the blank line.
std::string httpPage (const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + body;
}

// A page of exactly the given length: the body is padded with dots.
std::string pageOfLength (const std::string& body, size_t length)
{
    // Requires length to be at least the size of the unpadded page.
    const auto page = httpPage (body);
    return page + std::string (length - page.size(), '.');
}

class DeviceFinderTest : public ::testing::Test
{
protected:
    // HTTP_PORT aims requests at the port the simulated units listen on. The finder is built last
    // because it refers to the TcpIp, the Broadcast and the tree.
    void SetUp() override
    {
        ASSERT_TRUE (net.ok()) << net.error();
        state.setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr);
        state.setProperty (Ids::HTTP_PORT, UnitLan::httpPort, nullptr);
        tcpIp = std::make_unique<RVL::TcpIp> ("ZENTRA", state);
        broadcast = std::make_unique<RVL::Broadcast> ("ZENTRA", owner.publisher());
        finder = std::make_unique<RVL::DeviceFinder> (*tcpIp, *broadcast, state);
    }

    // The owner is closed first so queued writes are dropped. The finder goes before the objects
    // it refers to, and the page server goes last.
    void TearDown() override
    {
        owner.close();
        finder.reset();
        broadcast.reset();
        tcpIp.reset();
        pages.reset();
    }

    SimUnit::SimulatedUnit& addUnit (int subnet, int last, const std::string& serial)
    {
        auto* unit = net.addUnit (subnet, last, serial);
        EXPECT_NE (unit, nullptr) << net.error();
        return *unit;
    }

    // A host at unitIp serving fixed pages; the HTTP client's probe aims at it.
    void servePages (std::map<std::string, std::string> texts, FixedPageServer::Ending ending = FixedPageServer::Ending::close)
    {
        net.addSubnets (1);
        const auto host = net.addHost (0, 10);
        // The server is built through net.lan.inside for that host, with the same address and port
        // the finder's requests use.
        net.lan.inside (host, [&] { pages = std::make_unique<FixedPageServer> (unitIp, UnitLan::httpPort, std::move (texts), ending); });
        ASSERT_TRUE (net.ok() && pages->ok()) << net.error();
        // Records unitIp as the connected address in the TcpIp.
        tcpIp->setConnectedIp (unitIp);
    }

    // The log text past offset from, so a test sees only the lines its own calls added.
    juce::String newLogLines (int from) const
    {
        return loggedText ("ZENTRA").substring (from);
    }

    // What the search goes by, taken from the tree on the message thread, as its caller does.
    RVL::DeviceFinder::Stored storedNow() const
    {
        return RVL::DeviceFinder::Stored::fromTree (state);
    }

    // Runs a step of the search on a worker, then writes what it found into the tree on the
    // message thread, as the tree's owner does.
    template <typename Step>
    int publishedOnWorker (Step step)
    {
        RVL::StateChanges found;
        const auto result = callOnWorker ([&] { return step (found); });
        // Written after the worker has returned, on this thread, so no tree write happens on the
        // worker.
        found.writeTo (state);
        return result;
    }

    UnitLan net;
    juce::ValueTree state { "ZENTRA" };
    TreeOwner owner { state };
    std::unique_ptr<RVL::TcpIp> tcpIp;
    std::unique_ptr<RVL::Broadcast> broadcast;
    std::unique_ptr<RVL::DeviceFinder> finder;
    std::unique_ptr<FixedPageServer> pages;
};

//==============================================================================
// Reading "/dinfo"

struct IdentityCase
{
    // The case's label, also used as its test name.
    const char* what;
    std::string page;
    const char* serial;       // GetSerialFromDevice
    int check;                // CheckRightDevice with nothing stored but the type name
    std::vector<const char*> logged; // in this order, with the probe result where there is one
};

std::ostream& operator<< (std::ostream& out, const IdentityCase& c)
{
    return out << c.what;
}

class IdentityPageTest : public DeviceFinderTest, public ::testing::WithParamInterface<IdentityCase>
{
};

TEST_P (IdentityPageTest, SerialAndCheckFollowThePage)
{
    servePages ({ { "/dinfo", GetParam().page } });
    // A stored DEVICE_IP gives CheckRightDevice an address to ask.
    state.setProperty (Ids::DEVICE_IP, juce::String (unitIp), nullptr);
    const auto logStart = loggedText ("ZENTRA").length();

    EXPECT_EQ (callOnWorker ([this] { return finder->GetSerialFromDevice (unitIp); }), GetParam().serial);
    // The capture copies a Stored snapshot now, on this thread, before the worker starts.
    EXPECT_EQ (callOnWorker ([this, stored = storedNow()] { return finder->CheckRightDevice (stored); }), GetParam().check);

    const auto logged = newLogLines (logStart);
    int position = 0;

    for (const auto* line : GetParam().logged)
    {
        // Each fragment is searched from one past where the previous one was found, so fragments
        // must appear in order but may share a line. A missing fragment fails without moving the
        // position, so the later ones are still checked.
        const auto found = logged.indexOf (position, line);
        EXPECT_GE (found, 0) << line << " in\n" << logged;
        position = juce::jmax (position, found + 1);
    }

    // An empty fragment list also requires that nothing at all was logged.
    EXPECT_EQ (logged.length() == 0, GetParam().logged.empty()) << logged;
}

// One byte short of 200; the expectations below show this page refused by its length, and a
// 200-byte page accepted.
const auto page199 = pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"ZX26000001\"</p>", 199);

INSTANTIATE_TEST_SUITE_P (
    Pages,
    IdentityPageTest,
    ::testing::Values (
        IdentityCase { "good", pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"ZX26000001\"</p>", 260), "ZX26000001", 1, {} },
        IdentityCase { "length_199",
                       page199,
                       "Error",
                       -1,
                       { "101:::Error in GetSerialFromDevice, length is 199 returned = HTTP/1.1 200 OK\r\r\n",
                         "101:::Error in CheckRightDevice, length is 199 returned = HTTP/1.1 200 OK\r\r\n" } },
        IdentityCase { "length_200", pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"ZX26000001\"</p>", 200), "ZX26000001", 1, {} },
        IdentityCase { "short_404",
                       "HTTP/1.1 404 Not Found\r\n\r\n<h1>Error 404</h1>",
                       "Error",
                       -1,
                       { "101:::Error in GetSerialFromDevice, find 404 1:::",
                         "101:::Error in GetSerialFromDevice, length is 44 returned = HTTP/1.1 404",
                         " 1:::",
                         "101:::Error in CheckRightDevice, find 404:::",
                         "101:::Error in CheckRightDevice, length is 44" } },
        IdentityCase { "no_closing_quote", pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"ZX26000001</p>", 260), "Error", 1, {} },
        IdentityCase { "no_marker", pageOfLength ("<h1>ZENTRA</h1><p>SNR: ZX26000001</p>", 260), "Error", 1, {} },
        IdentityCase { "empty_serial", pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"\"</p>", 260), "", 1, {} },
        IdentityCase { "404_in_serial",
                       pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"AB404CDEFG\"</p>", 260),
                       "AB404CDEFG",
                       -1,
                       { "101:::Error in CheckRightDevice, find 404:::" } },
        IdentityCase { "other_type", pageOfLength ("<h1>OTHERUNIT</h1><p>SNR: \"ZX26000001\"</p>", 260), "ZX26000001", -1, {} }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST_F (DeviceFinderTest, PagesFollowedAtOnceByAResetAreReadWhole)
{
    // The server resets each connection right after sending the page instead of closing it.
    servePages ({ { "/dinfo", pageOfLength ("<h1>ZENTRA</h1><p>SNR: \"ZX26000001\"</p>", 260) },
                  { "/info", httpPage ("{\"port\": 50505, \"unit\": \"ZENTRA\"}") } },
                FixedPageServer::Ending::reset);

    // The reset often lands before the client looks at the socket; every read must get the page.
    for (int round = 0; round < 20; ++round)
    {
        EXPECT_EQ (callOnWorker ([this] { return finder->GetSerialFromDevice (unitIp); }), "ZX26000001") << round;
        // GetPortFromDevice records the port among the found changes, so it runs through
        // publishedOnWorker.
        EXPECT_EQ (publishedOnWorker ([this] (auto& found) { return finder->GetPortFromDevice (unitIp, found); }), 50505) << round;
    }
}

TEST_F (DeviceFinderTest, TheSimulatedUnitsNotFoundPageLogsBothLinesWithThe404First)
{
    net.addSubnets (1);
    auto& unit = addUnit (0, 10, "ZX26000001");
    // With this fault, the simulated unit answers with its own 404 page.
    net.setFault (unit, Fault::notFound);
    tcpIp->setConnectedIp (unitIp);
    const auto logStart = loggedText ("ZENTRA").length();

    EXPECT_EQ (callOnWorker ([this] { return finder->GetSerialFromDevice (unitIp); }), "Error");

    const auto logged = newLogLines (logStart);
    const auto notFoundLine = logged.indexOf ("101:::Error in GetSerialFromDevice, find 404 1:::");
    const auto lengthLine = logged.indexOf ("101:::Error in GetSerialFromDevice, length is ");
    EXPECT_GE (notFoundLine, 0) << logged;
    EXPECT_GT (lengthLine, notFoundLine) << logged;
}

//==============================================================================
// Reading "/info"

struct PortCase
{
    const char* what;
    std::string page;
    // What GetPortFromDevice returns.
    int port;
    int published; // DEVICE_PORT afterwards; it starts at 7
};

std::ostream& operator<< (std::ostream& out, const PortCase& c)
{
    return out << c.what;
}

class InfoPageTest : public DeviceFinderTest, public ::testing::WithParamInterface<PortCase>
{
};

TEST_P (InfoPageTest, PortFollowsThePage)
{
    servePages ({ { "/info", GetParam().page } });
    // A prior value, so the test can tell whether the call published anything.
    state.setProperty (Ids::DEVICE_PORT, 7, nullptr);

    EXPECT_EQ (publishedOnWorker ([this] (auto& found) { return finder->GetPortFromDevice (unitIp, found); }), GetParam().port);
    EXPECT_EQ ((int) state[Ids::DEVICE_PORT], GetParam().published);
}

INSTANTIATE_TEST_SUITE_P (
    Pages,
    InfoPageTest,
    ::testing::Values (PortCase { "json", httpPage ("{\"port\": 50505, \"unit\": \"ZENTRA\"}"), 50505, 50505 },
                       PortCase { "comma_in_window", "x{\"port\": 8080, \"unit\": 1}", 8080, 8080 },
                       PortCase { "port_at_start", "port\": 8080, \"unit\": 1}", -1, 7 },
                       PortCase { "no_port", httpPage ("{\"unit\": 1}"), -1, 7 },
                       PortCase { "short_window", httpPage ("{\"port\""), 0, 7 },
                       PortCase { "window_at_end", httpPage ("{\"port\": 9"), 9, 9 },
                       PortCase { "no_digits", httpPage ("{\"port\": none}"), 0, 0 },
                       PortCase { "server_error", "HTTP/1.1 500 Internal Server Error\r\n\r\n{\"port\": 8080}", -1, 7 },
                       PortCase { "empty_reply", "", -1, 7 }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST_F (DeviceFinderTest, AFailedInfoRequestPublishesMinusOne)
{
    net.addSubnets (1);
    state.setProperty (Ids::DEVICE_PORT, 7, nullptr);

    // With no host at the address, the request itself fails, and unlike a reply without a port,
    // this publishes -1.
    EXPECT_EQ (publishedOnWorker ([this] (auto& found) { return finder->GetPortFromDevice (unitIp, found); }), -1);
    EXPECT_EQ ((int) state[Ids::DEVICE_PORT], -1);
}

//==============================================================================
// The unit at the stored address

struct StoredCase
{
    const char* what;
    const char* serial;      // stored SERIAL
    const char* name;        // stored DEVICE_NAME
    int check;               // CheckRightDevice
    int loaded;              // CheckLoadedIp
};

std::ostream& operator<< (std::ostream& out, const StoredCase& c)
{
    return out << c.what;
}

class StoredUnitTest : public DeviceFinderTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P (StoredUnitTest, CheckAndLoadFollowTheStoredSerialAndName)
{
    net.addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    // An empty serial and an empty name count as matching, as the nothing_stored case shows.
    state.setProperty (Ids::SERIAL, GetParam().serial, nullptr);
    state.setProperty (Ids::DEVICE_NAME, GetParam().name, nullptr);
    state.setProperty (Ids::DEVICE_IP, juce::String (unitIp), nullptr);

    EXPECT_EQ (callOnWorker ([this, stored = storedNow()] { return finder->CheckRightDevice (stored); }), GetParam().check);
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->CheckLoadedIp (stored, found); }), GetParam().loaded);
    EXPECT_EQ (state[Ids::DEVICE_IP].toString(), juce::String (unitIp)) << "a unit that gives a serial keeps its address";
}

// A different stored serial gives 2 from the check and -1 from the load. A different stored type
// name gives -1 from both, with or without a serial.
INSTANTIATE_TEST_SUITE_P (Stored,
                          StoredUnitTest,
                          ::testing::Values (StoredCase { "right_unit", "ZX26000001", "ZENTRA", 1, 1 },
                                             StoredCase { "nothing_stored", "", "", 1, 1 },
                                             StoredCase { "other_serial", "ZX26009999", "ZENTRA", 2, -1 },
                                             StoredCase { "other_type", "ZX26000001", "OTHERUNIT", -1, -1 },
                                             StoredCase { "other_type_no_serial", "", "OTHERUNIT", -1, -1 }),
                          [] (const auto& info) { return std::string (info.param.what); });

// The worker goes by the values its caller took from the tree, not by what the tree holds
// by the time the worker runs.
TEST_F (DeviceFinderTest, TheCheckGoesByTheValuesTakenWhenItWasAskedFor)
{
    net.addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    state.setProperty (Ids::SERIAL, "ZX26000001", nullptr);
    state.setProperty (Ids::DEVICE_IP, juce::String (unitIp), nullptr);
    // After the snapshot, the tree changes, so a worker reading the tree would see another serial
    // and no address.
    const auto stored = storedNow();

    state.setProperty (Ids::SERIAL, "ZX26009999", nullptr);
    state.setProperty (Ids::DEVICE_IP, juce::String(), nullptr);

    EXPECT_EQ (callOnWorker ([this, stored] { return finder->CheckRightDevice (stored); }), 1);
    EXPECT_EQ (publishedOnWorker ([this, stored] (auto& found) { return finder->CheckLoadedIp (stored, found); }), 1);
}

TEST_F (DeviceFinderTest, NoStoredAddressMeansNoTraffic)
{
    net.addSubnets (1);
    auto& unit = addUnit (0, 10, "ZX26000001");
    tcpIp->setConnectedIp (unitIp);

    // No DEVICE_IP is stored, so CheckLoadedIp gives -1 without a request and leaves the connected
    // address as it was.
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->CheckLoadedIp (stored, found); }), -1);
    EXPECT_EQ (tcpIp->getConnectedIp(), juce::String (unitIp));
    EXPECT_EQ (unit.getRequests().count(), 0);
}

TEST_F (DeviceFinderTest, AnUnreachableStoredAddressFailsTheRequest)
{
    net.addSubnets (1);
    state.setProperty (Ids::DEVICE_IP, juce::String (unitIp), nullptr);

    // Nothing answers at the stored address; the check gives -2, apart from the -1 of a wrong
    // unit, and IsDeviceAnswering gives -1.
    EXPECT_EQ (callOnWorker ([this, stored = storedNow()] { return finder->CheckRightDevice (stored); }), -2);
    EXPECT_EQ (callOnWorker ([this] { return finder->IsDeviceAnswering(); }), -1);
}

TEST_F (DeviceFinderTest, AnAnsweringWrongUnitWithoutSerialLosesItsAddress)
{
    net.addSubnets (1);
    auto& unit = addUnit (0, 10, "ZX26000001");
    // This fault makes the unit answer with a page too short to identify it.
    net.setFault (unit, Fault::shortPage);
    state.setProperty (Ids::DEVICE_IP, juce::String (unitIp), nullptr);
    const auto logStart = loggedText ("ZENTRA").length();

    // The unit answers but cannot be confirmed, so the published changes clear the stored address.
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->CheckLoadedIp (stored, found); }), -1);

    EXPECT_EQ (state[Ids::DEVICE_IP].toString(), "");
    EXPECT_TRUE (newLogLines (logStart).contains ("121:::Could load a ip and a device is answering but has not the right device name or serial number:::"));
}

//==============================================================================
// The whole search

class FindDeviceTest : public DeviceFinderTest
{
protected:
    // Sets the flags a search starts with, so the recorded changes show each one being cleared.
    void SetUp() override
    {
        DeviceFinderTest::SetUp();
        state.setProperty (Ids::DEVICE_FINDER, true, nullptr);
        state.setProperty (Ids::DEVICE_FINDER_SEARCHING, true, nullptr);
        state.setProperty (Ids::CONNECTION, false, nullptr);
        state.setProperty (Ids::DEVICE_CHECKER, true, nullptr);
        state.setProperty (Ids::DEVICE_PORT, 0, nullptr);
    }

    // Runs the whole search on a worker with a snapshot of the tree, then publishes what it found.
    int findDevice()
    {
        return publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDevice (stored, found); });
    }

    // Takes, from each SERIAL_ARRAY child of the root, the serial of its first SERIAL_ARRAY_ITEM;
    // the search adds these for units whose serial differs from the stored one.
    juce::StringArray serialArrays() const
    {
        juce::StringArray serials;

        for (const auto& child : state)
            if (child.hasType (Ids::SERIAL_ARRAY))
                serials.add (child.getChildWithName (Ids::SERIAL_ARRAY_ITEM)[Ids::SERIAL].toString());

        return serials;
    }
};

TEST_F (FindDeviceTest, TheUnitAtTheStoredAddressIsTakenWithoutBroadcast)
{
    net.addSubnets (1);
    auto& unit = addUnit (0, 10, "ZX26000001");
    state.setProperty (Ids::DEVICE_IP, juce::String (unitIp), nullptr);
    StateRecorder recorder (state);
    const auto logStart = loggedText ("ZENTRA").length();

    EXPECT_EQ (findDevice(), 1);

    // The stored address holds the right unit, so no probe goes out. The changes are the search
    // number, the serial, the port read from /info, and the closing flags ending with result 1.
    EXPECT_EQ (recorder.events(), (std::vector<std::string> { "SEARCHING_DEVICE_NUMBER=1", "SERIAL=ZX26000001",
                                                             "DEVICE_PORT=50505", "DEVICE_FINDER=0", "DEVICE_CHECKER=0",
                                                             "DEVICE_FINDER_RESULT=1", "DEVICE_FINDER_SEARCHING=0" }));
    EXPECT_EQ (recorder.changesOffMessageThread(), 0);
    EXPECT_EQ (unit.getProbesAnswered(), 0);
    EXPECT_TRUE (newLogLines (logStart).contains ("35:::Device gefunden :::"));
}

TEST_F (FindDeviceTest, OneUnitFoundByBroadcastIsChosen)
{
    net.addSubnets (1);
    addUnit (0, 10, "ZX26000001");
    StateRecorder recorder (state);
    const auto logStart = loggedText ("ZENTRA").length();

    EXPECT_EQ (findDevice(), 1);

    // With no stored address, the search sweeps first, then publishes the found unit's serial and
    // address before its port.
    EXPECT_TRUE (recorder.containsInOrder ({ "BROADCAST=1", "SEARCHING_DEVICE_NUMBER=1", "SERIAL=ZX26000001", "DEVICE_IP=" + unitIp,
                                             "DEVICE_PORT=50505", "DEVICE_FINDER=0", "DEVICE_FINDER_RESULT=1",
                                             "DEVICE_FINDER_SEARCHING=0" }));
    EXPECT_EQ (recorder.changesOffMessageThread(), 0);
    EXPECT_EQ (tcpIp->getConnectedIp(), juce::String (unitIp));
    EXPECT_TRUE (newLogLines (logStart).contains ("35::: Mit Broadcast Device gefunden :::"));
}

TEST_F (FindDeviceTest, WithSeveralUnitsAndNoSerialTheFirstInListOrderIsChosen)
{
    net.addSubnets (3);
    auto& first = addUnit (0, 10, "ZX26000001");
    auto& second = addUnit (1, 10, "ZX26000002");
    auto& third = addUnit (2, 10, "ZX26000003");

    // FindDeviceWithBroadcast alone, with nothing stored: only the first unit in list order is
    // asked over HTTP, and the others get no request.
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDeviceWithBroadcast (stored, found); }), 1);

    EXPECT_EQ (state[Ids::DEVICE_IP].toString(), juce::String (unitIp));
    EXPECT_EQ (state[Ids::SERIAL].toString(), "ZX26000001");
    EXPECT_EQ (first.getRequests().count(), 1);
    EXPECT_EQ (second.getRequests().count(), 0);
    EXPECT_EQ (third.getRequests().count(), 0);
}

// With no serial stored, the sweep's first answering unit names the serial before the units
// are asked; a later unit with another serial is then a wrong one.
TEST_F (FindDeviceTest, TheSerialThatTheSweepStoredDecidesWhenTheFirstUnitGivesNone)
{
    net.addSubnets (2);
    auto& first = addUnit (0, 10, "ZX26000001");
    // The first unit's page lacks the serial marker, so its page cannot confirm it.
    net.setFault (first, Fault::noSerialMarker);
    addUnit (1, 10, "ZX26000002");

    // The second unit's serial differs from the one the sweep stored, so it is listed in a
    // SERIAL_ARRAY and no address is kept.
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDeviceWithBroadcast (stored, found); }), 12);

    EXPECT_EQ (state[Ids::SERIAL].toString(), "ZX26000001");
    EXPECT_EQ (serialArrays(), juce::StringArray ("ZX26000002"));
    EXPECT_EQ (state[Ids::DEVICE_IP].toString(), "");
}

TEST_F (FindDeviceTest, SeveralAnswersWithoutSerialsAndPagesGiveTen)
{
    net.addSubnets (2);
    // Both answerers give the type word with nothing after the colon, so their serials are empty,
    // and no page server is behind them.
    const auto first = net.addAnswerer (0, 10, { "ZENTRA:" });
    const auto second = net.addAnswerer (1, 10, { "ZENTRA:" });
    ASSERT_TRUE (first != nullptr && second != nullptr) << net.error();

    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDeviceWithBroadcast (stored, found); }), 10);
    EXPECT_EQ (serialArrays(), juce::StringArray());
    // The whole search then returns 1 and raises SERIAL_ALERT_WRONG_SERIAL.
    EXPECT_EQ (findDevice(), 1);
    EXPECT_TRUE ((bool) state[Ids::SERIAL_ALERT_WRONG_SERIAL]);
}

TEST_F (FindDeviceTest, NoUnitIsAFailedSearch)
{
    net.addSubnets (1);

    // The sweep finds nothing and gives -10; the whole search turns that into -1 and publishes
    // result -1 with both finder flags off.
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDeviceWithBroadcast (stored, found); }), -10);
    EXPECT_EQ (findDevice(), -1);

    EXPECT_FALSE ((bool) state[Ids::DEVICE_FINDER]);
    EXPECT_EQ ((int) state[Ids::DEVICE_FINDER_RESULT], -1);
    EXPECT_FALSE ((bool) state[Ids::DEVICE_FINDER_SEARCHING]);
}

TEST_F (FindDeviceTest, AFailedSweepIsMinusOne)
{
    // With no subnets, the sweep itself fails and the step gives -1.
    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDeviceWithBroadcast (stored, found); }), -1);
}

struct RetryCase
{
    const char* what;
    // The value stored as SERVER.
    bool server;
    int pluginCount;
    // How many sweeps the whole search makes, seen as extra probes the unit answers.
    int sweeps;
};

std::ostream& operator<< (std::ostream& out, const RetryCase& c)
{
    return out << c.what;
}

class SecondSweepTest : public FindDeviceTest, public ::testing::WithParamInterface<RetryCase>
{
};

TEST_P (SecondSweepTest, AUnitThatTakesNoConnectionIsLookedForAgainOnlyWhenAsked)
{
    net.addSubnets (1);
    auto& unit = addUnit (0, 10, "ZX26000001");
    // The unit answers probes but refuses connections, so it is found by the sweep but never
    // confirmed.
    net.setFault (unit, Fault::refuse);
    state.setProperty (Ids::SERVER, GetParam().server, nullptr);
    state.setProperty (Ids::PLUGIN_COUNT, GetParam().pluginCount, nullptr);

    EXPECT_EQ (publishedOnWorker ([this, stored = storedNow()] (auto& found) { return finder->FindDeviceWithBroadcast (stored, found); }), -2);
    EXPECT_EQ (findDevice(), -1);

    // One probe from FindDeviceWithBroadcast, plus one per sweep of the whole search: two with a
    // server and two plugins, otherwise one.
    EXPECT_EQ (unit.getProbesAnswered(), 1 + GetParam().sweeps);
    EXPECT_FALSE ((bool) state[Ids::DEVICE_FINDER_SEARCHING]);
    EXPECT_EQ (state[Ids::DEVICE_FINDER_RESULT], juce::var()) << "nothing is concluded";
}

INSTANTIATE_TEST_SUITE_P (Retry,
                          SecondSweepTest,
                          ::testing::Values (RetryCase { "server_two_plugins", true, 2, 2 },
                                             RetryCase { "server_one_plugin", true, 1, 1 },
                                             RetryCase { "no_server", false, 2, 1 }),
                          [] (const auto& info) { return std::string (info.param.what); });

TEST_F (DeviceFinderTest, ConstructionAppendsTheEmptyNameList)
{
    // Building the finder in SetUp has already added an empty DNAME_ARRAY child.
    const auto names = state.getChildWithName (Ids::DNAME_ARRAY);
    EXPECT_TRUE (names.isValid());
    EXPECT_EQ (names.getNumChildren(), 0);
}

// The processor's teardown: raise the abort flag, then empty its pool with a time limit.
TEST_F (FindDeviceTest, AbortAndPoolRemovalEndASearchLongBeforeItsSweepWould)
{
    net.addSubnets (3);
    ASSERT_TRUE (net.ok()) << net.error();
    broadcast->fallbackAddress = "10.20.30.40";
    // A pool with its own threads takes the place of the processor's pool, which removeAllJobs
    // then empties.
    juce::ThreadPool pool (3);
    std::atomic<int> result { 0 };
    RVL::StateChanges found;
    // The job stores its result in an atomic, so this thread can read it after the job is removed.
    pool.addJob ([this, &result, &found, stored = storedNow()] { result = finder->FindDevice (stored, found); });
    ASSERT_TRUE (pumpUntil ([this] { return (bool) state[Ids::BROADCAST]; }));

    const auto start = std::chrono::steady_clock::now();
    broadcast->abortRequested = true;
    // Interrupts running jobs and waits up to ten seconds; true means every job ended within that
    // time.
    EXPECT_TRUE (pool.removeAllJobs (true, 10000));

    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (1500)) << "three silent probes and the fallback take four seconds";
    // An aborted search ends with -1.
    EXPECT_EQ (result, -1);
}
} // namespace
