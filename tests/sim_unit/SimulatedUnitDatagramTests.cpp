/*
 * Checks the simulated unit's UDP side through one loopback peer socket: discovery answers to
 * probes, periodic reports, announcements, and the faults that spoil, stop, move, reorder or flood
 * them. The fixture binds the peer socket when it is constructed. Probes are sent from it, and
 * report and announcement ports are set to its port, so receive on peer picks everything up. Tests
 * that wait for a state change receive repeatedly with a bounded count, since datagrams sent
 * before the change may still be queued.
 */
#include "LoopbackPeer.h"
#include "SimulatedUnit.h"
#include "UnitTexts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

using namespace std::chrono_literals;
using SimUnit::Fault;

namespace
{

/** The serial a discovery answer carries: ten characters from three places after the first colon. */
std::string serialIn (const std::string& answer)
{
    // With no colon the result is empty, which never matches a ten-character serial. Example: a
    // colon at index 5 puts the serial at indices 8 through 17.
    const auto colon = answer.find (':');
    return colon == std::string::npos ? std::string() : answer.substr (colon + 3, 10);
}

// Accepts the word only with a non-alphanumeric character or the text's edge on both sides, so
// "XZENTRA" fails and "ZENTRA," passes. Restarting each search at at + 1 also finds overlapping
// matches. The cast to unsigned char keeps std::isalnum defined for bytes above 127.
bool holdsWholeWord (const std::string& text, const std::string& word)
{
    for (auto at = text.find (word); at != std::string::npos; at = text.find (word, at + 1))
    {
        const auto end = at + word.size();

        if ((at == 0 || ! std::isalnum ((unsigned char) text[at - 1])) && (end == text.size() || ! std::isalnum ((unsigned char) text[end])))
            return true;
    }

    return false;
}

class SimulatedUnitDatagrams : public ::testing::Test
{
protected:
    // Every unit gets the same serial, which serialIn results are compared against.
    void start (SimUnit::UnitConfig config)
    {
        config.serial = "AB12345678";
        unit = std::make_unique<SimUnit::SimulatedUnit> (config);
        ASSERT_TRUE (unit->start()) << unit->getError();
    }

    // A unit that sends its reports to the peer.
    void startReporting (int reportsPerSecond, std::vector<Fault> faults = {})
    {
        SimUnit::UnitConfig config;
        // Reports go to the port the fixture's peer socket is bound to, so receive on peer
        // collects them.
        config.reportPort = peer.localPort();
        config.reportsPerSecond = reportsPerSecond;
        config.faults = std::move (faults);
        start (config);
    }

    // Sends from peer and then receives on it. The wait bounds how long a missing answer takes to
    // show.
    std::optional<LoopbackPeer::Datagram> probe (const std::string& address, const std::string& text = SimUnit::UnitTexts::probeText,
                                                 std::chrono::milliseconds wait = 1000ms)
    {
        LoopbackPeer::send (peer, address, unit->getDiscoveryPort(), text);
        return LoopbackPeer::receive (peer, wait);
    }

    // Bound as the fixture is built, before any start, so its port is known when a config is
    // filled in.
    SimUnit::Socket peer = LoopbackPeer::boundUdp();
    std::unique_ptr<SimUnit::SimulatedUnit> unit;
};

TEST_F (SimulatedUnitDatagrams, DiscoveryAnswerNamesTypeWordAndSerial)
{
    start ({});
    const auto answer = probe ("127.0.0.1");

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->source, "127.0.0.1");
    EXPECT_TRUE (holdsWholeWord (answer->text, "ZENTRA"));
    EXPECT_EQ (serialIn (answer->text), "AB12345678");
}

TEST_F (SimulatedUnitDatagrams, OnlyTheExactProbeIsAnswered)
{
    start ({});

    // None of these texts is the exact probe. The 200ms wait keeps the three misses short, and the
    // counter confirms that no probe was answered at all.
    for (const std::string text : { "Ciao Mac ist hie", "Ciao Mac ist hier!", "hello" })
        EXPECT_FALSE (probe ("127.0.0.1", text, 200ms).has_value()) << text;

    EXPECT_EQ (unit->getProbesAnswered(), 0);
}

TEST_F (SimulatedUnitDatagrams, ProbesToTheBroadcastAddressAreAnsweredFromTheUnitsOwnAddress)
{
    SimUnit::UnitConfig config;
    config.broadcastAddress = "127.0.0.3"; // stands in for a subnet's broadcast address on loopback
    start (config);
    // The probe is aimed at the broadcast address, but the answer must carry the bound loopback
    // address as its source.
    const auto answer = probe ("127.0.0.3");

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->source, "127.0.0.1");
}

TEST_F (SimulatedUnitDatagrams, DiscoveryFaultsSpoilTheAnswer)
{
    start ({});

    unit->setFault (Fault::wrongTypeWord, true);
    auto answer = probe ("127.0.0.1");
    ASSERT_TRUE (answer.has_value());
    // The type word still appears but is joined to other letters or digits, so only the whole-word
    // check fails.
    EXPECT_NE (answer->text.find ("ZENTRA"), std::string::npos);
    EXPECT_FALSE (holdsWholeWord (answer->text, "ZENTRA"));

    // Clearing one fault before setting the next keeps each check to a single fault.
    unit->setFault (Fault::wrongTypeWord, false);
    unit->setFault (Fault::garbage, true);
    answer = probe ("127.0.0.1");
    ASSERT_TRUE (answer.has_value());
    EXPECT_FALSE (holdsWholeWord (answer->text, "ZENTRA"));
}

TEST_F (SimulatedUnitDatagrams, ReportsReflectKnobsOverridesAndMeters)
{
    startReporting (50);

    unit->getState().setKnob (1, 200);
    unit->getState().setOverride (1, true);
    unit->getState().setMeters (-1200, -300);

    // the first reports may predate the changes
    std::optional<LoopbackPeer::Datagram> report;

    // Up to 20 receives of one second each. The loop ends at the first report showing knob 1 at
    // 200.
    for (int i = 0; i < 20 && (! report || report->text.find ("[200,") == std::string::npos); ++i)
        report = LoopbackPeer::receive (peer, 1000ms);

    ASSERT_TRUE (report.has_value());
    EXPECT_EQ (report->source, "127.0.0.1");
    // The second inner array belongs to knob 1. Its last field is 1 here with the override on, and
    // 0 in the flood test, where only the knob is set.
    EXPECT_EQ (report->text.find ("{\"knobs\":[[0,0,0,0,0],[200,0,0,0,1],"), 0u);

    // find gives the first "]]," so marker sits at the end of the knobs array. The slice starts
    // one character past the three-character marker, so that character is not compared. Example:
    // marker 100 skips index 103 and compares from 104.
    const auto marker = report->text.find ("]],");
    ASSERT_NE (marker, std::string::npos);
    EXPECT_EQ (report->text.substr (marker + 4), "\"comp\":[-1200,-300]}");
}

TEST_F (SimulatedUnitDatagrams, ReportFaultsStopOrMoveTheReports)
{
    startReporting (50);
    // One report first proves that reporting runs before the fault is set.
    ASSERT_TRUE (LoopbackPeer::receive (peer, 1000ms).has_value());

    unit->setFault (Fault::reportsStopped, true);
    while (LoopbackPeer::receive (peer, 0ms)) {} // drain what was sent before
    // At 50 reports a second, 300ms would normally bring about 15 reports, so silence shows the
    // stop.
    EXPECT_FALSE (LoopbackPeer::receive (peer, 300ms).has_value());

    unit->setFault (Fault::reportsStopped, false);
    unit->setFault (Fault::reportsFromOtherAddress, true);
    std::optional<LoopbackPeer::Datagram> report;

    for (int i = 0; i < 20 && (! report || report->source == "127.0.0.1"); ++i)
        report = LoopbackPeer::receive (peer, 1000ms);

    ASSERT_TRUE (report.has_value());
    EXPECT_EQ (report->source, "127.0.0.2");
}

TEST_F (SimulatedUnitDatagrams, ReorderFaultRepeatsEveryReportAfterTheNextOne)
{
    // The fault is on from the start, so only the order after the knob change is checked.
    startReporting (50, { Fault::reportsReordered });
    ASSERT_TRUE (LoopbackPeer::receive (peer, 1000ms).has_value());

    // Every report received so far predates the change.
    unit->getState().setKnob (1, 200);
    const auto showsChange = [] (const LoopbackPeer::Datagram& report) { return report.text.find ("[200,") != std::string::npos; };
    std::vector<std::string> texts;

    // Reports before the first one showing the change are skipped. Collecting stops at four,
    // within 40 one-second receives.
    for (int i = 0; i < 40; ++i)
    {
        const auto report = LoopbackPeer::receive (peer, 1000ms);
        ASSERT_TRUE (report.has_value());

        if (texts.empty() && ! showsChange (*report))
            continue;

        texts.push_back (report->text);

        if (texts.size() == 4)
            break;
    }

    // The first report with the change, then the one before it again, then the next one, then
    // the first one with the change again.
    ASSERT_EQ (texts.size(), 4u);
    EXPECT_EQ (texts[1].find ("[200,"), std::string::npos);
    EXPECT_NE (texts[2].find ("[200,"), std::string::npos);
    EXPECT_EQ (texts[3], texts[0]);
}

TEST_F (SimulatedUnitDatagrams, FloodFaultSendsLargeReportsBackToBackUntilTheUnitStops)
{
    // The configured rate is one report a second, so the count checked below can only come from
    // the fault.
    startReporting (1, { Fault::reportFlood });
    unit->getState().setKnob (1, 200);

    int floodReports = 0;
    const auto until = std::chrono::steady_clock::now() + 1s;

    while (std::chrono::steady_clock::now() < until)
    {
        if (const auto report = LoopbackPeer::receive (peer, 100ms))
        {
            // An ASSERT inside the loop ends the test at the first report with the wrong size,
            // prefix or last character.
            ASSERT_EQ (report->text.size(), SimUnit::UnitTexts::floodReportBytes);
            ASSERT_EQ (report->text.find ("{\"knobs\":[[0,0,0,0,0],[200,0,0,0,0],"), 0u);
            ASSERT_EQ (report->text.back(), '}');
            ++floodReports;
        }
    }

    // One report a second without the fault.
    EXPECT_GE (floodReports, 100);

    // After stop, the queue is drained, then 300ms of silence shows that the flood ended with the
    // unit.
    unit->stop();
    while (LoopbackPeer::receive (peer, 0ms)) {} // drain what was sent before
    EXPECT_FALSE (LoopbackPeer::receive (peer, 300ms).has_value());
}

TEST_F (SimulatedUnitDatagrams, AnnouncementsComeFromTheUnitsAddress)
{
    SimUnit::UnitConfig config;
    // A 50ms interval makes two announcements arrive well within the one-second waits.
    config.announcePort = peer.localPort();
    config.announceInterval = 50ms;
    start (config);

    for (int i = 0; i < 2; ++i)
    {
        const auto announcement = LoopbackPeer::receive (peer, 1000ms);
        ASSERT_TRUE (announcement.has_value());
        EXPECT_EQ (announcement->source, "127.0.0.1");
        EXPECT_TRUE (holdsWholeWord (announcement->text, "ZENTRA"));
    }
}

// Uses no fixture. It checks that start returns false and that getError names the address that
// could not be used.
TEST (SimulatedUnitStart, FailsCleanlyWhenTheAddressIsNotLocal)
{
    SimUnit::UnitConfig config;
    config.bindAddress = "192.0.2.1"; // documentation range: never an address of this namespace
    SimUnit::SimulatedUnit unit (config);

    EXPECT_FALSE (unit.start());
    EXPECT_NE (unit.getError().find ("192.0.2.1"), std::string::npos);
}

} // namespace
