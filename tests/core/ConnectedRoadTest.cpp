// The whole road between a processor and simulated units on a private virtual network:
// discovery, reconnect, reports in, knob changes out, supervision and the project state.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include "editor/EditorFixture.h"

#include "support/DatagramSender.h"
#include "support/FixedPageServer.h"
#include "support/KnobRequests.h"
#include "support/MessagePump.h"
#include "support/StateRecorder.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
const std::string computerAddress = "10.61.1.1";
const std::string unitAddress = "10.61.1.10";
const std::string strangerAddress = "10.61.1.11";
const std::string deadAddress = "10.61.1.12";
const std::string secondUnitAddress = "10.61.1.13";
const std::string unitSerial = "ZX26000001";
const std::string secondUnitSerial = "ZX26000002";
constexpr int httpPort = 8080;
constexpr int reportPort = 50505;
constexpr int patience = 30000;

enum class Visibility
{
    discovery,    // answers the discovery datagram
    announcements // is heard only through its announcements on port 50001
};

class ConnectedRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lan.addSubnet (computerAddress + "/24");
        unitHost = lan.addHost (0, unitAddress + "/24");
        strangerHost = lan.addHost (0, strangerAddress + "/24");
        lan.addHost (0, deadAddress + "/24");
        secondUnitHost = lan.addHost (0, secondUnitAddress + "/24");
        ASSERT_TRUE (lan.ok()) << lan.error();
    }

    void TearDown() override
    {
        processor.reset();
        unit.reset();
        secondUnit.reset();
    }

    void startUnit (Visibility visibility = Visibility::discovery)
    {
        unit = makeUnit (unitHost, unitAddress, unitSerial, visibility);
    }

    std::unique_ptr<SimUnit::SimulatedUnit> makeUnit (int host, const std::string& address, const std::string& serial,
                                                      Visibility visibility)
    {
        SimUnit::UnitConfig config;
        config.bindAddress = address;
        config.serial = serial;
        config.httpPort = httpPort;
        config.discoveryPort = visibility == Visibility::discovery ? 4029 : 0;
        config.broadcastAddress = visibility == Visibility::discovery ? "10.61.1.255" : "";
        config.reportTarget = computerAddress;
        config.reportPort = reportPort;
        config.announcePort = visibility == Visibility::announcements ? RVL::UnitConnection::announcementPort : 0;

        auto newUnit = std::make_unique<SimUnit::SimulatedUnit> (config);
        auto& knobs = newUnit->getState();
        knobs.setKnob (0, 100);
        knobs.setKnob (1, 50);
        knobs.setOverride (1, true);
        knobs.setMeters (12, 34);

        bool started = false;
        lan.inside (host, [&] { started = newUnit->start(); });
        EXPECT_TRUE (started) << newUnit->getError();
        return newUnit;
    }

    void makeProcessor()
    {
        setenv ("RVL_DEVICE_HTTP_PORT", juce::String (httpPort).toRawUTF8(), 1);
        processor = std::make_unique<RVL::PluginProcessor>();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
    }

    juce::ValueTree& state() { return processor->apvts.state; }

    float valueOf (const juce::String& id) { return processor->apvts.getRawParameterValue (id)->load(); }

    void setValue (const juce::String& id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    bool connectedToTheUnit()
    {
        return state()[Ids::DEVICE_IP].toString() == juce::String (unitAddress) && (bool) state()[Ids::CONNECTION]
               && (bool) state()[Ids::UDP_CONNECTED];
    }

    bool waitForConnection() { return pumpUntil ([this] { return connectedToTheUnit(); }, patience); }

    bool waitForSweepEnd()
    {
        struct SweepEnd : juce::ValueTree::Listener
        {
            void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
            {
                ended = ended || (property == Ids::BROADCAST && ! (bool) tree[property]);
            }

            bool ended = false;
        } sweepEnd;

        state().addListener (&sweepEnd);
        const auto ended = pumpUntil ([&] { return sweepEnd.ended; }, patience);
        state().removeListener (&sweepEnd);
        return ended;
    }

    // What the probe's answer made of an address chosen by connectToDevice, seen when the
    // answer has been applied: the current address, DEVICE_IP and CONNECTION.
    std::optional<std::tuple<juce::String, juce::String, bool>> outcomeOfConnecting (const juce::String& address)
    {
        std::optional<std::tuple<juce::String, juce::String, bool>> answer;
        processor->connectToDevice (address,
                                    [&] { answer = std::make_tuple (processor->currentDeviceIp, state()[Ids::DEVICE_IP].toString(),
                                                                    (bool) state()[Ids::CONNECTION]); });
        pumpUntil ([&] { return answer.has_value(); }, patience);
        return answer;
    }

    juce::MemoryBlock projectNamingTheUnit() { return projectAtTheUnitsAddress (unitSerial); }

    std::unique_ptr<juce::XmlElement> savedProject()
    {
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    }

    juce::MemoryBlock projectAtTheUnitsAddress (const std::string& serial)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (
            *juce::parseXML ("<ZENTRA SERIAL=\"" + juce::String (serial) + "\" DEVICE_IP=\"" + juce::String (unitAddress)
                             + "\"><PARAM id=\"0\" value=\"20\"/><PARAM id=\"2\" value=\"30\"/><PARAM id=\"5\" value=\"1\"/></ZENTRA>"),
            blob);
        return blob;
    }

    // Requests for the unit's report port.
    int portQueriesReceived()
    {
        const auto requests = unit->getRequests().all();
        return (int) std::count_if (requests.begin(), requests.end(), [] (const auto& request) { return request.path == "/info"; });
    }

    // The paths of the unit's newest requests, oldest first, for a failure's message.
    std::string lastRequests (size_t count)
    {
        const auto requests = unit->getRequests().all();
        std::string paths;

        for (auto i = requests.size() > count ? requests.size() - count : 0; i < requests.size(); ++i)
            paths += requests[i].path + " ";

        return paths;
    }

    // Requests that carried the whole parameter set.
    int fullSetsReceived()
    {
        int count = 0;

        for (const auto& request : unit->getRequests().all())
            if (KnobRequests::pairsIn (request.path).size() == 20)
                ++count;

        return count;
    }

    static ZVXEditor* surfaceOf (juce::AudioProcessorEditor& window)
    {
        for (auto* child : window.getChildren())
            if (auto* editor = dynamic_cast<ZVXEditor*> (child))
                return editor;

        return nullptr;
    }

    VirtualLan lan;
    int unitHost = -1, strangerHost = -1, secondUnitHost = -1;
    std::unique_ptr<SimUnit::SimulatedUnit> unit, secondUnit;
    std::unique_ptr<RVL::PluginProcessor> processor;
};

TEST_F (ConnectedRoadTest, AFreshProcessorFindsTheUnitFollowsItsReportsAndSendsChangesBack)
{
    startUnit();
    makeProcessor();

    ASSERT_TRUE (waitForConnection());
    EXPECT_EQ (state()[Ids::SERIAL].toString(), juce::String (unitSerial));
    EXPECT_EQ ((int) state()[Ids::DEVICE_PORT], reportPort);

    ASSERT_TRUE (pumpUntil ([this] { return valueOf ("0") == 100.0f && ! (bool) state()[Ids::PLUGIN_INIT]; }, patience));
    EXPECT_EQ (valueOf ("1"), 50.0f);
    EXPECT_TRUE ((bool) state().getChildWithProperty ("id", "1").getChildWithName (Ids::MANUAL_OVERRIDE)[Ids::MANUAL_OVERRIDE]);
    ASSERT_TRUE (pumpUntil ([this] { return (int) state()[Ids::COMP] == 34; }));
    EXPECT_EQ ((int) state()[juce::Identifier ("COMP_R")], 12);

    // The meters follow the unit.
    unit->getState().setMeters (5, 6);
    EXPECT_TRUE (pumpUntil ([this] { return (int) state()[Ids::COMP] == 6; }));

    // A knob turned here reaches the unit, which reports it back.
    setValue ("2", 77.0f);
    EXPECT_TRUE (pumpUntil ([this] { return unit->getState().getKnob (2) == 77; }));

    // A knob turned at the unit moves the parameter.
    unit->getState().setKnob (3, 44);
    EXPECT_TRUE (pumpUntil ([this] { return valueOf ("3") == 44.0f; }));

    // A save records the unit found.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto settings = juce::parseXML (juce::File (state()[Ids::APPDATA_PATH].toString()).getChildFile ("device_settings.xml"));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("DEVICE_IP"), juce::String (unitAddress));
    EXPECT_EQ (settings->getStringAttribute ("SERIAL"), juce::String (unitSerial));
    ASSERT_NE (settings->getChildByName ("DEVICE_IP_LIST"), nullptr);
    EXPECT_EQ (settings->getChildByName ("DEVICE_IP_LIST")->getNumChildElements(), 1);
}

TEST_F (ConnectedRoadTest, ARestoredProjectReachesItsUnitWithoutDiscoveryAndPushesItsValuesOnce)
{
    startUnit();
    makeProcessor();
    const auto project = projectNamingTheUnit();
    processor->setStateInformation (project.getData(), (int) project.getSize());

    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (pumpUntil ([this] { return fullSetsReceived() == 1; }, patience));
    EXPECT_EQ (unit->getProbesAnswered(), 0);

    // The project's values win over the unit's, except where the unit holds a knob itself.
    EXPECT_TRUE (pumpUntil ([this] { return unit->getState().getKnob (0) == 20 && unit->getState().getKnob (5) == 255; }));
    pumpFor (1500);
    EXPECT_EQ (valueOf ("0"), 20.0f);
    EXPECT_EQ (valueOf ("2"), 30.0f);
    EXPECT_EQ (fullSetsReceived(), 1);
}

// A project of another unit, restored right after loading, whose address is now the
// connected unit's: its values reach that unit neither when it is found nor when it drops
// and is found again.
TEST_F (ConnectedRoadTest, AProjectOfAnotherUnitAtTheUnitsAddressNeverReachesTheUnit)
{
    startUnit();
    makeProcessor();
    const auto project = projectAtTheUnitsAddress ("ZX99B00001");
    processor->setStateInformation (project.getData(), (int) project.getSize());

    for (const auto round : { "found", "found again" })
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (waitForConnection());
        pumpFor (2000);
        EXPECT_EQ (fullSetsReceived(), 0);
        EXPECT_EQ (unit->getState().getKnob (0), 100);

        unit->setFault (SimUnit::Fault::reportsStopped, true);
        unit->setFault (SimUnit::Fault::refuse, true);
        ASSERT_TRUE (pumpUntil ([this] { return ! (bool) state()[Ids::CONNECTION]; }, patience));
        unit->clearFaults();
    }
}

TEST_F (ConnectedRoadTest, ARestoredProjectPushesItsValuesWhenItsUnitAppears)
{
    makeProcessor();
    const auto project = projectNamingTheUnit();
    processor->setStateInformation (project.getData(), (int) project.getSize());
    pumpFor (3000);
    EXPECT_FALSE ((bool) state()[Ids::CONNECTION]);

    startUnit();
    ASSERT_TRUE (waitForConnection());
    EXPECT_TRUE (pumpUntil ([this] { return fullSetsReceived() == 1; }, patience));
    EXPECT_TRUE (pumpUntil ([this] { return unit->getState().getKnob (2) == 30; }));
}

TEST_F (ConnectedRoadTest, OfSeveralUnitsFoundTheOneWithTheSavedSerialIsChosen)
{
    startUnit();
    secondUnit = makeUnit (secondUnitHost, secondUnitAddress, secondUnitSerial, Visibility::discovery);
    makeProcessor();

    // A project that knows the second unit's serial but not its address.
    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<ZENTRA SERIAL=\"" + juce::String (secondUnitSerial) + "\"/>"), project);
    processor->setStateInformation (project.getData(), (int) project.getSize());

    EXPECT_TRUE (pumpUntil ([this]
                            {
                                return state()[Ids::DEVICE_IP].toString() == juce::String (secondUnitAddress) && (bool) state()[Ids::UDP_CONNECTED]
                                       && state()[Ids::SERIAL].toString() == juce::String (secondUnitSerial);
                            },
                            patience));
}

TEST_F (ConnectedRoadTest, AUnitHeardOnlyThroughItsAnnouncementsIsFound)
{
    startUnit (Visibility::announcements);
    makeProcessor();

    ASSERT_TRUE (waitForConnection());
    EXPECT_EQ (state()[Ids::SERIAL].toString(), juce::String (unitSerial));
    EXPECT_EQ (unit->getProbesAnswered(), 0);
    EXPECT_GT (unit->getAnnouncementsSent(), 0);
}

TEST_F (ConnectedRoadTest, AnAnnouncerThatCannotTellItsSerialIsPassedOver)
{
    startUnit (Visibility::announcements);
    std::unique_ptr<DatagramSender> stranger;
    lan.inside (strangerHost, [&] { stranger = std::make_unique<DatagramSender> (strangerAddress); });
    makeProcessor();

    // The stranger announces itself all the time, so it is always heard first.
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                stranger->sendTo (computerAddress, RVL::UnitConnection::announcementPort, "hello");
                                return connectedToTheUnit();
                            },
                            patience));
}

// A crowd of announcers, here from loopback addresses of the computer itself, costs only a
// bounded number of serial queries.
TEST_F (ConnectedRoadTest, AnnouncementsFromACrowdAreAskedForTheirSerialUpToALimit)
{
    FixedPageServer pages ("0.0.0.0", httpPort, {});
    ASSERT_TRUE (pages.ok());
    std::vector<std::unique_ptr<DatagramSender>> crowd;

    for (int i = 0; i < 3 * RVL::UnitConnection::maxAnnouncers; ++i)
        crowd.push_back (std::make_unique<DatagramSender> ("127.0.1." + std::to_string (i + 1)));

    makeProcessor();

    // The crowd announces itself until the queries begin, then falls silent, so that later
    // attempts hear nobody.
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                for (const auto& sender : crowd)
                                    sender->sendTo ("127.0.0.1", RVL::UnitConnection::announcementPort, "hello");

                                return pages.requests() > 0;
                            },
                            patience));
    pumpFor (3000);

    EXPECT_EQ (pages.requests(), RVL::UnitConnection::maxAnnouncers);
}

TEST_F (ConnectedRoadTest, WhenReportsStopTheUnitIsForgottenAndFoundAgain)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());

    // A sweep that ends asks the unit for its report port again; refused, that query
    // invalidates the port, which ends the link with another reason before the silence is
    // noticed. The query runs on the pool, after the sweep's end has been seen here, so the
    // unit falls silent only once it has taken the query of the connection's first sweep.
    const auto portQueriesBefore = portQueriesReceived();
    ASSERT_TRUE (waitForSweepEnd());
    ASSERT_TRUE (pumpUntil ([&] { return portQueriesReceived() > portQueriesBefore; }, patience));
    unit->setFault (SimUnit::Fault::refuse, true);
    unit->setFault (SimUnit::Fault::reportsStopped, true);
    const auto stopped = juce::Time::getMillisecondCounter();

    ASSERT_TRUE (pumpUntil ([this] { return state()[Ids::UDP_CONNECTION_REASON].toString() == "Heartbeat timeout"; }, patience))
        << state()[Ids::UDP_CONNECTION_REASON].toString();
    const auto silence = juce::Time::getMillisecondCounter() - stopped;
    EXPECT_GE (silence, 2900u);
    EXPECT_LT (silence, 4500u);

    ASSERT_TRUE (pumpUntil ([this] { return ! (bool) state()[Ids::CONNECTION]; }, patience));
    EXPECT_TRUE ((bool) state()[Ids::DEVICE_FINDER_SEARCHING]);
    EXPECT_TRUE (processor->currentDeviceIp.isEmpty());

    unit->clearFaults();
    EXPECT_TRUE (waitForConnection());
    EXPECT_EQ (state()[Ids::UDP_CONNECTION_REASON].toString(), "Receiving data");
}

// A unit that loses power takes connections no more: the probe that follows the silence
// waits out its whole limit. The message thread goes on running its loop meanwhile.
TEST_F (ConnectedRoadTest, WhileAVanishedUnitIsProbedTheMessageThreadRunsOn)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (waitForSweepEnd());

    struct LossWatch : juce::ValueTree::Listener, juce::Timer
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (property == Ids::UDP_CONNECTED && ! (bool) tree[property] && silentSince < 0)
                silentSince = ticks;

            if (property == Ids::CONNECTION && ! (bool) tree[property] && silentSince >= 0 && ticksWhileProbing < 0)
                ticksWhileProbing = ticks - silentSince;
        }

        void timerCallback() override { ++ticks; }

        int ticks = 0, silentSince = -1, ticksWhileProbing = -1;
    } watch;

    state().addListener (&watch);
    watch.startTimer (20);
    unit->setFault (SimUnit::Fault::silentConnect, true);
    unit->setFault (SimUnit::Fault::reportsStopped, true);

    ASSERT_TRUE (pumpUntil ([&] { return watch.ticksWhileProbing >= 0; }, 60000));
    state().removeListener (&watch);

    // Three unanswered connection attempts of up to 5 s each: the timer kept ticking.
    EXPECT_GT (watch.ticksWhileProbing, 10);
    EXPECT_TRUE ((bool) state()[Ids::DEVICE_FINDER_SEARCHING]);
    EXPECT_TRUE (processor->currentDeviceIp.isEmpty());
}

// A project restored and saved again right after the connected unit went silent: the
// message thread does not wait for the unit (a probe alone may take 5 s).
TEST_F (ConnectedRoadTest, ARestoreRightAfterTheUnitWentSilentDoesNotWaitForTheUnit)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    juce::MemoryBlock project;
    processor->getStateInformation (project);

    unit->setFault (SimUnit::Fault::silentConnect, true);
    unit->setFault (SimUnit::Fault::reportsStopped, true);
    const auto start = juce::Time::getMillisecondCounter();
    processor->setStateInformation (project.getData(), (int) project.getSize());
    juce::MemoryBlock savedAgain;
    processor->getStateInformation (savedAgain);

    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) 2500);
}

TEST_F (ConnectedRoadTest, TwoInstancesInOneProcessBothFollowTheirUnit)
{
    startUnit();
    makeProcessor();
    auto first = std::move (processor);
    makeProcessor();
    auto& second = processor;

    const auto follows = [] (RVL::PluginProcessor& instance, int meter)
    {
        const auto& tree = instance.apvts.state;
        return tree[Ids::DEVICE_IP].toString() == juce::String (unitAddress) && (bool) tree[Ids::UDP_CONNECTED]
               && (int) tree[Ids::COMP] == meter;
    };

    ASSERT_TRUE (pumpUntil ([&] { return follows (*first, 34) && follows (*second, 34); }, patience));

    // Both keep following the unit for longer than the heartbeat limit.
    for (const auto meter : { 6, 7, 8 })
    {
        unit->getState().setMeters (5, meter);
        EXPECT_TRUE (pumpUntil ([&] { return follows (*first, meter) && follows (*second, meter); })) << meter;
        pumpFor (1500);
    }

    for (auto* instance : { first.get(), second.get() })
        EXPECT_EQ (instance->apvts.state[Ids::UDP_CONNECTION_REASON].toString(), "Receiving data");

    // One instance leaving does not take the reports from the other.
    first.reset();
    unit->getState().setMeters (5, 9);
    EXPECT_TRUE (pumpUntil ([&] { return follows (*second, 9); }));
    pumpFor (3500);
    EXPECT_EQ (second->apvts.state[Ids::UDP_CONNECTION_REASON].toString(), "Receiving data");
}

// The two ways the menu makes another unit the current one: typing its address (the unit
// need not be among the units found) and choosing it from the units found.
enum class Choice
{
    typed,
    fromTheList
};

class UnitChoiceRoadTest : public ConnectedRoadTest,
                           public ::testing::WithParamInterface<Choice>
{
};

TEST_P (UnitChoiceRoadTest, TheChosenUnitStaysTheCurrentOneAndIsSavedWithTheProject)
{
    const auto choice = GetParam();
    startUnit();
    secondUnit = makeUnit (secondUnitHost, secondUnitAddress, secondUnitSerial,
                           choice == Choice::typed ? Visibility::announcements : Visibility::discovery);
    makeProcessor();
    const auto project = projectNamingTheUnit();
    processor->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_TRUE (waitForConnection());

    const auto foundUnits = [this] { return state().getChildWithName (Ids::DEVICE_IP_LIST); };
    const auto listIndexOfSecondUnit = [&] { return foundUnits().indexOf (foundUnits().getChildWithProperty (Ids::DEVICE_IP, juce::String (secondUnitAddress))); };

    if (choice == Choice::fromTheList)
        ASSERT_TRUE (pumpUntil ([&] { return listIndexOfSecondUnit() >= 0; }, patience));

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    auto* surface = surfaceOf (*window);
    ASSERT_NE (surface, nullptr);

    // Every address the plug-in takes from the choice on.
    struct AddressLog : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (property == Ids::DEVICE_IP && ! tree.getParent().isValid())
                addresses.add (tree[property].toString());
        }

        juce::StringArray addresses;
    } log;

    state().addListener (&log);
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface->presetPanel.get());

    if (choice == Choice::typed)
    {
        ZVXEditorTestAccess::handleManualIpEntered (*surface, secondUnitAddress);
    }
    else
    {
        // The entry as the menu shows it.
        surface->showMainMenu();
        juce::PopupMenu::dismissAllActiveMenus();
        ZVXEditorTestAccess::handleMenuResult (*surface, ZVXEditor::firstDeviceItemId + listIndexOfSecondUnit());
    }

    // The outcome comes with the probe's answer, which also renews the preset bar.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getComponent() == nullptr; }, patience));
    EXPECT_EQ (processor->currentDeviceIp, juce::String (secondUnitAddress));
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());

    const auto followsTheSecondUnit = [this]
    {
        return state()[Ids::DEVICE_IP].toString() == juce::String (secondUnitAddress)
               && state()[Ids::SERIAL].toString() == juce::String (secondUnitSerial) && (bool) state()[Ids::CONNECTION]
               && (bool) state()[Ids::UDP_CONNECTED];
    };

    EXPECT_TRUE (pumpUntil (followsTheSecondUnit, patience));

    // Longer than a reconnect attempt and the supervision's next kick.
    pumpFor (8000);
    state().removeListener (&log);
    EXPECT_TRUE (followsTheSecondUnit());
    EXPECT_FALSE (log.addresses.contains (juce::String (unitAddress))) << log.addresses.joinIntoString (", ").toStdString();

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute (Ids::DEVICE_IP), juce::String (secondUnitAddress));
    EXPECT_EQ (xml->getStringAttribute (Ids::SERIAL), juce::String (secondUnitSerial));

    window.reset();
}

INSTANTIATE_TEST_SUITE_P (BothWays, UnitChoiceRoadTest, ::testing::Values (Choice::typed, Choice::fromTheList),
                          [] (const auto& info) { return info.param == Choice::typed ? "Typed" : "FromTheList"; });

// A unit typed in the menu while the search that began before is still listening for the
// discovery's answers: what that search finds, another unit, is dropped whole. Neither its
// address nor its serial reaches the state, so neither is saved with the project, and the
// supervision watches the typed unit, not the one the search found.
TEST_F (ConnectedRoadTest, ASearchOvertakenByATypedUnitLeavesNoTrace)
{
    startUnit();
    secondUnit = makeUnit (secondUnitHost, secondUnitAddress, secondUnitSerial, Visibility::announcements);
    makeProcessor();

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    auto* surface = surfaceOf (*window);
    ASSERT_NE (surface, nullptr);

    // The first attempt's search has begun its sweep, which the first unit answers. Every
    // address and serial the plug-in takes from the choice on is recorded.
    ASSERT_TRUE (pumpUntil ([this] { return (bool) state()[Ids::BROADCAST]; }, patience));
    const StateRecorder recorder (state());
    ZVXEditorTestAccess::handleManualIpEntered (*surface, secondUnitAddress);

    const auto followsTheSecondUnit = [this]
    {
        return state()[Ids::DEVICE_IP].toString() == juce::String (secondUnitAddress)
               && state()[Ids::SERIAL].toString() == juce::String (secondUnitSerial) && (bool) state()[Ids::UDP_CONNECTED];
    };

    EXPECT_TRUE (pumpUntil (followsTheSecondUnit, patience));

    // The search has made its choice and asked that unit for its report port: the end of it.
    ASSERT_TRUE (pumpUntil ([this] { return portQueriesReceived() > 0; }, patience));
    pumpFor (1000);
    const auto addresses = recorder.valuesOf (Ids::DEVICE_IP);
    const auto serials = recorder.valuesOf (Ids::SERIAL);

    EXPECT_TRUE (followsTheSecondUnit());
    EXPECT_EQ (std::count (addresses.begin(), addresses.end(), unitAddress), 0);
    EXPECT_EQ (std::count (serials.begin(), serials.end(), unitSerial), 0);

    const auto xml = savedProject();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute (Ids::DEVICE_IP), juce::String (secondUnitAddress));
    EXPECT_EQ (xml->getStringAttribute (Ids::SERIAL), juce::String (secondUnitSerial));

    secondUnit->setFault (SimUnit::Fault::reportsStopped, true);
    secondUnit->setFault (SimUnit::Fault::refuse, true);
    EXPECT_TRUE (pumpUntil ([this] { return ! (bool) state()[Ids::CONNECTION]; }, patience)) << "the typed unit's going was not noticed";

    window.reset();
}

// An address typed while the plug-in follows its unit, where the connection is never
// answered: the probe takes its whole limit, longer than reports may pause before a lost
// connection is announced. The unit stays the current one meanwhile, its reports go on
// counting, and the user learns that nothing answered at the typed address.
TEST_F (ConnectedRoadTest, ATypedAddressWhereNothingAnswersIsReportedAndTheUnitStaysMeanwhile)
{
    startUnit();
    secondUnit = makeUnit (secondUnitHost, secondUnitAddress, secondUnitSerial, Visibility::announcements);
    lan.inside (secondUnitHost, [this] { secondUnit->setFault (SimUnit::Fault::silentConnect, true); });
    makeProcessor();
    ASSERT_TRUE (waitForConnection());

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    auto* surface = surfaceOf (*window);
    ASSERT_NE (surface, nullptr);
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface->presetPanel.get());

    // The unit's address and its reports, for as long as the probe runs.
    struct Watch : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (tree.getParent().isValid())
                return;

            if (property == Ids::DEVICE_IP)
                addresses.add (tree[property].toString());

            if (property == Ids::UDP_CONNECTED && ! (bool) tree[property])
                reportsLost = true;
        }

        juce::StringArray addresses;
        bool reportsLost = false;
    } watch;

    state().addListener (&watch);
    ZVXEditorTestAccess::handleManualIpEntered (*surface, secondUnitAddress);
    const auto answered = pumpUntil ([&] { return panel.getComponent() == nullptr; }, patience);
    state().removeListener (&watch);
    ASSERT_TRUE (answered);

    EXPECT_FALSE (watch.addresses.contains (juce::String (secondUnitAddress))) << watch.addresses.joinIntoString (", ");
    EXPECT_FALSE (watch.reportsLost) << "the unit's reports were dropped while the probe ran";

    const auto shown = windowsOfType<InfoWindow>();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0]->getName(), "No device");

    window.reset();
}

// Units that answer the discovery but cannot be taken yet: answers that lack the type word
// as a word of their own, or units whose HTTP still refuses connections.
class UnusableAnswerRoadTest : public ConnectedRoadTest,
                               public ::testing::WithParamInterface<SimUnit::Fault>
{
};

TEST_P (UnusableAnswerRoadTest, WithoutAUnitThePluginIsNotConnectedAndKeepsLooking)
{
    startUnit();
    secondUnit = makeUnit (secondUnitHost, secondUnitAddress, secondUnitSerial, Visibility::discovery);
    lan.inside (unitHost, [this] { unit->setFault (GetParam(), true); });
    lan.inside (secondUnitHost, [this] { secondUnit->setFault (GetParam(), true); });
    makeProcessor();

    const auto connectedToNothing = [this] { return (bool) state()[Ids::CONNECTION] && state()[Ids::DEVICE_IP].toString().isEmpty(); };
    EXPECT_FALSE (pumpUntil (connectedToNothing, 7000));

    lan.inside (unitHost, [this] { unit->clearFaults(); });
    lan.inside (secondUnitHost, [this] { secondUnit->clearFaults(); });
    EXPECT_TRUE (pumpUntil ([this] { return (bool) state()[Ids::CONNECTION] && (bool) state()[Ids::UDP_CONNECTED]; }, patience));
    EXPECT_TRUE (state()[Ids::DEVICE_IP].toString().isNotEmpty());
}

INSTANTIATE_TEST_SUITE_P (Answers, UnusableAnswerRoadTest, ::testing::Values (SimUnit::Fault::wrongTypeWord, SimUnit::Fault::refuse),
                          [] (const auto& info) { return info.param == SimUnit::Fault::refuse ? "HttpRefused" : "NoTypeWord"; });

TEST_F (ConnectedRoadTest, AnAddressThatCannotBeConnectedToIsNotTakenAsAUnit)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());

    // The subnet's broadcast address, a multicast address and one without a route: the
    // connect fails at once for each.
    for (const auto* address : { "10.61.1.255", "224.0.0.1", "10.99.0.1" })
    {
        const auto answer = outcomeOfConnecting (address);
        ASSERT_TRUE (answer.has_value()) << address;
        EXPECT_TRUE (std::get<0> (*answer).isEmpty()) << address;
        EXPECT_TRUE (std::get<1> (*answer).isEmpty()) << address;
        EXPECT_FALSE (std::get<2> (*answer)) << address;

        // The saved unit is still the one found, so the next attempt returns to it.
        ASSERT_TRUE (waitForConnection()) << address;
    }
}

TEST_F (ConnectedRoadTest, ReportsFromAnotherAddressAreDropped)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (pumpUntil ([this] { return valueOf ("0") == 100.0f; }, patience));

    std::unique_ptr<DatagramSender> stranger;
    lan.inside (strangerHost, [&] { stranger = std::make_unique<DatagramSender> (strangerAddress); });

    const auto start = juce::Time::getMillisecondCounter();
    pumpUntil ([&]
               {
                   stranger->sendTo (computerAddress, reportPort, R"({"knobs":[[222,0,0,0,1]], "comp":[99,99]})");
                   return juce::Time::getMillisecondCounter() - start > 1500;
               });

    EXPECT_EQ (valueOf ("0"), 100.0f);
    EXPECT_NE ((int) state()[Ids::COMP], 99);
}

std::string randomBytesWithMarker()
{
    juce::Random random (99);
    std::string bytes (2000, ' ');

    for (auto& byte : bytes)
        byte = (char) random.nextInt (256);

    return bytes.replace (1000, 3, "]],");
}

TEST_F (ConnectedRoadTest, HostileDatagramsFromTheUnitsAddressChangeNothingAndBreakNothing)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (pumpUntil ([this] { return valueOf ("0") == 100.0f && (int) state()[Ids::COMP] == 34; }, patience));

    // From here on only the test speaks for the unit, from the unit's own address.
    unit->setFault (SimUnit::Fault::reportsStopped, true);
    std::unique_ptr<DatagramSender> fromUnit;
    lan.inside (unitHost, [&] { fromUnit = std::make_unique<DatagramSender> (unitAddress); });

    const std::string hostile[] = {
        "",
        std::string (65507, 'x'),
        std::string (65504, '[') + "]],",
        R"({"knobs":[[1,0,0,0,0]]})",
        R"(]], {"knobs":[[1,0,0,0,0]]})",
        "xx]],",
        R"({"knobs":[[1,,]], "comp":})",
        R"({"knobs":{"0":[1,0,0,0,0]}]], "comp":"x"})",
        R"({"knobs":5,"x":[[1]], "comp":"12"})",
        R"({"knobs":[[1,0,0]]], "comp":[]})",
        std::string ("{\"knobs\":[[1,0\0,0,0,0]], \"comp\":[1,2]}", 34),
        randomBytesWithMarker(),
        // Nesting behind a quote in single quotes, and numbers too long for 64 bits.
        R"({"knobs":[[100,0,0,0,0]], "comp":'"',"x":)" + std::string (60000, '['),
        R"({"knobs":[[18446744073709551717,0,0,0,0]], "comp":[18446744073709551623,18446744073709551623]})",
    };

    // One at a time, so that each reaches the decoder rather than being overtaken by the next.
    for (const auto& payload : hostile)
    {
        ASSERT_TRUE (fromUnit->sendTo (computerAddress, reportPort, payload)) << payload.size();
        pumpFor (100);
    }

    pumpFor (1000);
    EXPECT_EQ (valueOf ("0"), 100.0f);
    EXPECT_EQ ((int) state()[Ids::COMP], 34);
    EXPECT_TRUE ((bool) state()[Ids::UDP_CONNECTED]);

    // The road still carries a good report afterwards.
    fromUnit->sendTo (computerAddress, reportPort, R"({"knobs":[[55,0,0,0,0]], "comp":[7,8]})");
    EXPECT_TRUE (pumpUntil ([this] { return valueOf ("0") == 55.0f && (int) state()[Ids::COMP] == 8; }));
}

TEST_F (ConnectedRoadTest, AProcessorDeletedWhileItSearchesGoesWithinTheJobLimit)
{
    // No unit anywhere: about 1.2 s after construction the first attempt is in the device
    // link's search, about 3 s after it listens for announcements.
    for (const auto searchingMs : { 1200, 3000 })
    {
        makeProcessor();
        pumpFor (searchingMs);

        const auto start = juce::Time::getMillisecondCounter();
        processor.reset();
        const auto elapsed = juce::Time::getMillisecondCounter() - start;

        EXPECT_LT (elapsed, 10000u) << searchingMs;
    }
}

TEST_F (ConnectedRoadTest, AProcessorDeletedWhileItProbesAVanishedUnitGoesPromptly)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (waitForSweepEnd());

    unit->setFault (SimUnit::Fault::silentConnect, true);
    unit->setFault (SimUnit::Fault::reportsStopped, true);

    // The silence has been noticed: the probe's unanswered connection attempts have begun.
    ASSERT_TRUE (pumpUntil ([this] { return ! (bool) state()[Ids::UDP_CONNECTED]; }, patience));
    pumpFor (500);
    ASSERT_TRUE ((bool) state()[Ids::CONNECTION]);

    const auto start = juce::Time::getMillisecondCounter();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 4000u) << "below one 5 s connection attempt";
}

TEST_F (ConnectedRoadTest, ADeadAddressIsRefusedAndARescanFindsTheUnitAgain)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());

    const auto answer = outcomeOfConnecting (deadAddress);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (std::get<0> (*answer).isEmpty());
    EXPECT_TRUE (std::get<1> (*answer).isEmpty());
    EXPECT_FALSE (std::get<2> (*answer));

    // The unit is still the saved one, so the next attempt finds it again.
    ASSERT_TRUE (waitForConnection());

    processor->rescanDevices();
    EXPECT_TRUE ((bool) state()[Ids::DEVICE_FINDER_SEARCHING]);
    EXPECT_FALSE ((bool) state()[Ids::CONNECTION]);
    EXPECT_TRUE (state()[Ids::DEVICE_IP].toString().isEmpty());
    EXPECT_TRUE (pumpUntil ([this] { return connectedToTheUnit() && ! (bool) state()[Ids::DEVICE_FINDER_SEARCHING]; }, patience));
}

// The unit reports 20 times a second; reports that left it before a change arrived there
// must not undo the change, in the plug-in or on the unit.
TEST_F (ConnectedRoadTest, AStaleReportNeverUndoesTheHostsNewestValue)
{
    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (pumpUntil ([this] { return valueOf ("0") == 100.0f && ! (bool) state()[Ids::PLUGIN_INIT]; }, patience));
    unit->getState().setOverride (1, false); // every knob in the plug-in's hands
    pumpFor (200);

    const auto hostSets = [this] (std::vector<std::pair<juce::String, float>> values, int gapMs)
    {
        for (const auto& [id, value] : values)
        {
            auto* parameter = processor->apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

            if (gapMs > 0)
                juce::Thread::sleep (gapMs);
        }
    };

    // The unit's scale of a value of the host's, in Dual Mono.
    const auto unitValue = [] (const juce::String& id, float value)
    { return id == "5" ? (int) value * 255 : id == "10" ? (int) value + 12 : (int) value; };

    const auto unitHolds = [&] (const std::vector<std::pair<juce::String, float>>& values)
    {
        for (const auto& [id, value] : values)
            if (unit->getState().getKnob (id.getIntValue()) != unitValue (id, value))
                return false;

        return true;
    };

    // All eighteen automatable parameters at once from a host thread, twice: the second time
    // while the message thread is busy and the reports of the first values pile up.
    const char* ids[] = { "22", "0", "1", "2", "3", "8", "10", "11", "12", "17", "15", "18", "19", "16", "20", "21", "14", "5" };

    const auto valuesOfRound = [&ids] (int round)
    {
        std::vector<std::pair<juce::String, float>> values;

        for (int i = 0; i < (int) std::size (ids); ++i)
        {
            const juce::String id (ids[i]);
            const auto isSwitch = id == "22" || id == "14" || id == "5";
            values.emplace_back (id, id == "22" ? 1.0f : isSwitch ? (float) (round % 2) : id == "10" ? (float) round : (float) (round * 20 + i));
        }

        return values;
    };

    for (int round = 1; round <= 6; round += 2)
    {
        SCOPED_TRACE (round);
        const auto first = valuesOfRound (round), second = valuesOfRound (round + 1);

        std::thread (hostSets, first, 0).join();
        ASSERT_TRUE (pumpUntil ([&] { return unitHolds (first); }, patience));

        std::thread host (hostSets, second, 0);
        juce::Thread::sleep (150);
        host.join();

        ASSERT_TRUE (pumpUntil ([&] { return unitHolds (second); }, patience));
        pumpFor (300);

        for (const auto& [id, value] : second)
            EXPECT_EQ (valueOf (id), value) << id;

        EXPECT_TRUE (unitHolds (second));
    }

    // Two values for one knob 20 to 40 ms apart: the second one stays.
    for (int trial = 0; trial < 30; ++trial)
    {
        SCOPED_TRACE (trial);
        const std::vector<std::pair<juce::String, float>> values { { "2", (float) (10 + trial) }, { "2", (float) (150 + trial) } };
        std::atomic<bool> done { false };
        std::thread host ([&]
                          {
                              hostSets ({ values[0] }, 20 + trial % 21);
                              hostSets ({ values[1] }, 0);
                              done = true;
                          });

        const auto arrived = pumpUntil ([&] { return done && unitHolds ({ values[1] }); }, patience);
        host.join();
        ASSERT_TRUE (arrived) << "the unit holds " << unit->getState().getKnob (2) << "; its last requests: " << lastRequests (6);
        pumpFor (200);
        EXPECT_EQ (valueOf ("2"), values[1].second);
        EXPECT_TRUE (unitHolds ({ values[1] }));
    }

    // A knob turned on the unit itself still moves the plug-in.
    pumpFor (1000);
    unit->getState().setKnob (3, 44);
    EXPECT_TRUE (pumpUntil ([this] { return valueOf ("3") == 44.0f; }));
}

// A host sets a value in two steps, as JUCE's wrappers do: the parameter takes it, then the
// parameter's listeners hear of it. A report of the unit that still shows the value before is
// applied meanwhile: between the two steps, or while the host makes both during the report
// (here, once the report has stored Release's override flag; Input comes next). The host's
// value is the newer one and must end on the unit and in the plug-in.
TEST_F (ConnectedRoadTest, AReportAppliedWhileTheHostIsSettingAValueDoesNotUndoIt)
{
    struct ParameterWrite : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { written = written || juce::MessageManager::existsAndIsCurrentThread(); }
        void parameterGestureChanged (int, bool) override {}

        bool written = false;
    };

    struct ReleaseOverrideStored : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (onStored != nullptr && property == Ids::MANUAL_OVERRIDE && tree.getParent()["id"] == juce::var ("1"))
                std::exchange (onStored, nullptr)();
        }

        std::function<void()> onStored;
    };

    startUnit();
    makeProcessor();
    ASSERT_TRUE (waitForConnection());
    ASSERT_TRUE (pumpUntil ([this] { return valueOf ("0") == 100.0f && ! (bool) state()[Ids::PLUGIN_INIT]; }, patience));
    unit->getState().setOverride (1, false);

    auto* input = processor->apvts.getParameter ("2");
    ParameterWrite inputWrite;
    ReleaseOverrideStored releaseOverride;
    input->addListener (&inputWrite);
    state().addListener (&releaseOverride);

    for (const auto hostSetsDuringTheReport : { false, true })
    {
        SCOPED_TRACE (hostSetsDuringTheReport ? "set while the report is applied" : "told after the report");
        std::thread ([input] { input->setValueNotifyingHost (input->convertTo0to1 (32.0f)); }).join();
        ASSERT_TRUE (pumpUntil ([this] { return unit->getState().getKnob (2) == 32; }, patience));
        pumpFor (500); // the unit's reports have shown 32 since
        inputWrite.written = false;
        const auto newest = input->convertTo0to1 (172.0f);

        if (hostSetsDuringTheReport)
        {
            releaseOverride.onStored = [input, newest] { std::thread ([input, newest] { input->setValueNotifyingHost (newest); }).join(); };
            unit->getState().setOverride (1, true);
            ASSERT_TRUE (pumpUntil ([&] { return inputWrite.written; }, patience)) << "no report stored Release's flag and then wrote Input";
        }
        else
        {
            std::thread ([input, newest] { input->setValue (newest); }).join();
            unit->getState().setKnob (3, 61); // a report that differs from the last one
            ASSERT_TRUE (pumpUntil ([&] { return inputWrite.written; }, patience)) << "no report came between the host's two steps";
            std::thread ([input, newest] { input->sendValueChangedMessageToListeners (newest); }).join();
        }

        EXPECT_TRUE (pumpUntil ([&] { return unit->getState().getKnob (2) == 172; }, patience))
            << "the unit holds " << unit->getState().getKnob (2) << "; its last requests: " << lastRequests (4);
        pumpFor (500);
        EXPECT_EQ (valueOf ("2"), 172.0f);
        EXPECT_FLOAT_EQ (input->getValue(), newest);
        EXPECT_EQ (unit->getState().getKnob (2), 172);
    }

    input->removeListener (&inputWrite);
    state().removeListener (&releaseOverride);
}
} // namespace
