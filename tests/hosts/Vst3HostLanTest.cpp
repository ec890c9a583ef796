#include "Vst3HostTest.h"

#include "support/MessagePump.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include "HostileInputs.h"
#include "UnitOnALan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
// The plug-in on a private network with a simulated unit, made before the module is loaded.
class Vst3HostOnALanTest : public Vst3HostTest
{
protected:
    explicit Vst3HostOnALanTest (std::chrono::milliseconds knobApplyDelay = std::chrono::milliseconds (0))
        : lan (knobApplyDelay)
    {
    }

    void SetUp() override
    {
        load();

        // A host has the plug-ins of a running session active.
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 512);
    }

    void load()
    {
        ASSERT_TRUE (lan.ok()) << lan.error();
        setenv ("RVL_DEVICE_HTTP_PORT", juce::String (UnitOnALan::httpPort).toRawUTF8(), 1);
        Vst3HostTest::SetUp();
        instance = createInstance();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        ASSERT_NE (instance, nullptr);
    }

    float attack() const { return instance->getParameters()[0]->getValue() * 255.0f; }

    // Attack as the plug-in saves it in the host's project: the host keeps the plug-in's
    // own blob in base 64 in its IComponent element. -1 without one.
    float savedAttack() const
    {
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        const auto hostState = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

        if (hostState == nullptr)
            return -1.0f;

        juce::MemoryBlock component;
        component.fromBase64Encoding (hostState->getChildElementAllSubText ("IComponent", {}));
        const auto project = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());

        if (project == nullptr)
            return -1.0f;

        for (auto* element : project->getChildWithTagNameIterator ("PARAM"))
            if (element->getStringAttribute ("id") == "0")
                return (float) element->getDoubleAttribute ("value", -1.0);

        return -1.0f;
    }

    bool attackBecomes (float value, int limitMs)
    {
        return pumpUntil ([this, value] { return std::abs (attack() - value) < 0.01f; }, limitMs);
    }

    UnitOnALan lan;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

// Reports built to break the parser, from the unit's own address, one at a time: the
// plug-in stays up and still follows the unit's next good report.
TEST_F (Vst3HostOnALanTest, HostileReportsFromTheUnitBreakNothing)
{
    ASSERT_TRUE (attackBecomes (100.0f, 30000)) << attack();

    for (const auto& payload : hostileReports())
    {
        ASSERT_TRUE (lan.sendReport (payload));
        pumpFor (300);
        EXPECT_NEAR (attack(), 100.0f, 0.01f);
    }

    ASSERT_TRUE (lan.sendReport (R"({"knobs":[[55,0,0,0,0]], "comp":[7,8]})"));
    EXPECT_TRUE (attackBecomes (55.0f, 30000)) << attack();
}

// The host sets a knob that the unit does not take, while the unit's reports stay the same:
// the plug-in comes back to what the unit shows. A refusing HTTP port is opened again once
// the request has failed: the plug-in's supervision would forget a unit that stays refusing.
TEST_F (Vst3HostOnALanTest, AValueTheUnitDoesNotTakeGivesWayToTheUnits)
{
    struct HoldCase
    {
        const char* name;
        std::function<void (SimUnit::SimulatedUnit&, bool)> hold;
        bool liftedOnceSent;
    };

    const HoldCase cases[] = {
        { "the knob under the unit's own hand", [] (SimUnit::SimulatedUnit& unit, bool on) { unit.getState().setOverride (0, on); }, false },
        { "the unit's HTTP port refusing", [] (SimUnit::SimulatedUnit& unit, bool on) { unit.setFault (SimUnit::Fault::refuse, on); }, true },
    };

    auto& unit = lan.simulatedUnit();
    ASSERT_TRUE (attackBecomes (100.0f, 30000)) << attack();

    for (const auto& holdCase : cases)
    {
        SCOPED_TRACE (holdCase.name);
        holdCase.hold (unit, true);

        // The plug-in has heard a report sent since.
        pumpFor (500);
        instance->getParameters()[0]->setValueNotifyingHost (0.5f);
        ASSERT_NEAR (attack(), 127.5f, 0.01f);
        pumpFor (300);

        if (holdCase.liftedOnceSent)
            holdCase.hold (unit, false);

        EXPECT_TRUE (attackBecomes (100.0f, 10000)) << attack();
        EXPECT_EQ (unit.getState().getKnob (0), 100);
        holdCase.hold (unit, false);
    }
}

namespace
{
// The host automates Attack, Release and Input from its audio thread, a new value every
// 50 ms for 3 s, and then stops.
struct AutomatedKnob
{
    int index;
    int last;
};

constexpr AutomatedKnob automatedKnobs[] = { { 0, 125 }, { 1, 77 }, { 2, 201 } };

void automate (juce::AudioPluginInstance& instance, std::atomic<bool>& done)
{
    constexpr int steps = 60;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int step = 1; step <= steps; ++step)
    {
        for (const auto& knob : automatedKnobs)
        {
            const auto value = step == steps ? knob.last : (knob.last + step * 37) % 256;
            instance.getParameters()[knob.index]->setValueNotifyingHost ((float) value / 255.0f);
        }

        buffer.clear();
        instance.processBlock (buffer, midi);
        juce::Thread::sleep (50);
    }

    done = true;
}

// A unit whose reports lag behind the requests it answers: it applies each knob request 2 s
// after answering it, or sends every report twice and out of order.
class Vst3HostOnALaggingUnitTest : public Vst3HostOnALanTest,
                                   public ::testing::WithParamInterface<bool>
{
protected:
    Vst3HostOnALaggingUnitTest()
        : Vst3HostOnALanTest (GetParam() ? std::chrono::milliseconds (2000) : std::chrono::milliseconds (0))
    {
    }

    bool bothEndsHoldTheHostsLastValues()
    {
        for (const auto& knob : automatedKnobs)
            if (lan.simulatedUnit().getState().getKnob (knob.index) != knob.last
                || std::abs (instance->getParameters()[knob.index]->getValue() * 255.0f - (float) knob.last) > 0.01f)
                return false;

        return true;
    }
};
} // namespace

// Reports from before the host's newest values are never taken for the unit's own: once the
// host stops, both ends hold its last values and the plug-in sends nothing more.
TEST_P (Vst3HostOnALaggingUnitTest, TheHostsLastValuesStayAtBothEnds)
{
    auto& unit = lan.simulatedUnit();
    ASSERT_TRUE (attackBecomes (100.0f, 30000)) << attack();
    unit.setFault (SimUnit::Fault::reportsReordered, ! GetParam());

    std::atomic<bool> done { false };
    std::thread audio ([&] { automate (*instance, done); });
    pumpUntil ([&] { return done.load(); }, 30000);
    audio.join();

    EXPECT_TRUE (pumpUntil ([&] { return bothEndsHoldTheHostsLastValues(); }, 20000))
        << unit.getState().getKnob (0) << " " << unit.getState().getKnob (1) << " " << unit.getState().getKnob (2);

    unit.getRequests().clear();
    pumpFor (4000);
    EXPECT_TRUE (bothEndsHoldTheHostsLastValues());

    const auto requests = unit.getRequests().all();
    EXPECT_EQ (std::count_if (requests.begin(), requests.end(), [] (const auto& request) { return request.path.rfind ("/knob?", 0) == 0; }), 0);
}

INSTANTIATE_TEST_SUITE_P (Units, Vst3HostOnALaggingUnitTest, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "SlowToApply" : "ReportsReordered"; });

namespace
{
// A DAW keeps the plug-in of a deactivated track loaded without preparing it.
class Vst3HostInactiveOnALanTest : public Vst3HostOnALanTest
{
protected:
    void SetUp() override { load(); }
};
} // namespace

// Inactive, the plug-in still follows its unit: a project saved meanwhile holds the unit's
// values, and once the host activates the plug-in it is told of them, though the unit's
// reports stay the same.
TEST_F (Vst3HostInactiveOnALanTest, AnInactivePluginFollowsItsUnitAndTellsTheHostOnceActive)
{
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (savedAttack() - 100.0f) < 0.01f; }, 30000)) << savedAttack();

    instance->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (attackBecomes (100.0f, 10000)) << attack();
}

TEST_F (Vst3HostTest, InstancesComeAndGoWhileTheHostAutomatesThem)
{
    // A Linux host creates and deletes plug-ins on its own main thread (here, this one) while
    // JUCE runs the plug-in's messages on a thread of its own, and plays the audio with the
    // automation on a third. Dual Mono makes the plug-in change Attack2 by itself on its
    // message thread. Every other instance goes at once, with that change maybe under way;
    // the others first show that it reached the host.
    constexpr int cycles = 40;
    constexpr int attack = 0, attack2 = 9, dualMono = 17;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        auto& parameters = instance->getParameters();
        const auto attackValue = (float) (cycle + 1) / (float) (cycles + 1);

        instance->prepareToPlay (48000.0, 256);
        std::atomic<bool> played { false };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            for (int block = 0; block < 8; ++block)
            {
                parameters[attack]->setValueNotifyingHost (attackValue);
                parameters[dualMono]->setValueNotifyingHost (block % 2 == 0 ? 1.0f : 0.0f);
                buffer.clear();
                instance->processBlock (buffer, midi);
            }

            parameters[dualMono]->setValueNotifyingHost (1.0f);
            instance->processBlock (buffer, midi);
            played = true;
        });

        pumpUntil ([&] { return played.load(); });
        audio.join();

        if (cycle % 2 == 1)
            EXPECT_TRUE (pumpUntil ([&] { return std::abs (parameters[attack2]->getValue() - attackValue) < 1.0e-3f; }))
                << parameters[attack2]->getValue();

        instance->releaseResources();
        instance.reset();
    }
}

namespace
{
// A Dual Mono project whose channel-2 values differ from channel 1's: host parameter index,
// knob index, value in the parameter's own range, full scale of the range.
struct ProjectValue
{
    int index, knob;
    float value, fullScale;
};

constexpr ProjectValue dualMonoProject[] = {
    { 0, 0, 100, 255 }, { 1, 1, 101, 255 }, { 2, 2, 102, 255 },  { 3, 3, 103, 255 },  { 4, 8, 104, 255 },
    { 6, 11, 105, 255 }, { 7, 12, 106, 255 }, { 5, 10, 3, 10 },   { 17, 22, 1, 1 },    { 9, 15, 11, 255 },
    { 12, 16, 12, 255 }, { 8, 17, 13, 255 },  { 10, 18, 14, 255 }, { 11, 19, 15, 255 }, { 13, 20, 16, 255 },
    { 14, 21, 17, 255 },
};

// Channel 1's knobs and their channel-2 twins.
constexpr std::pair<int, int> channelTwins[] = { { 0, 15 }, { 1, 16 }, { 2, 17 }, { 3, 18 }, { 8, 19 }, { 11, 20 }, { 12, 21 } };

const ProjectValue& valueOfKnob (int knob)
{
    return *std::find_if (std::begin (dualMonoProject), std::end (dualMonoProject),
                          [knob] (const ProjectValue& value) { return value.knob == knob; });
}

// The unit's scale of a project value: Mode goes with its Dual Mono offset.
int unitValueOf (const ProjectValue& value)
{
    return (int) value.value + (value.knob == 10 ? 12 : 0);
}

class Vst3DualMonoRoundTripTest : public Vst3HostTest
{
protected:
    void SetUp() override
    {
        Vst3HostTest::SetUp();
        lan.addSubnet ("10.62.1.1/24");
        unitHost = lan.addHost (0, "10.62.1.10/24");
        ASSERT_TRUE (lan.ok()) << lan.error();

        SimUnit::UnitConfig config;
        config.bindAddress = "10.62.1.10";
        config.httpPort = 8080;
        config.discoveryPort = 4029;
        config.broadcastAddress = "10.62.1.255";
        config.reportTarget = "10.62.1.1";
        config.reportPort = 50505;
        unit = std::make_unique<SimUnit::SimulatedUnit> (config);

        bool started = false;
        lan.inside (unitHost, [&] { started = unit->start(); });
        ASSERT_TRUE (started) << unit->getError();
        setenv ("RVL_DEVICE_HTTP_PORT", "8080", 1);
    }

    void TearDown() override
    {
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        unit.reset();
    }

    static void set (juce::AudioPluginInstance& instance, const ProjectValue& value)
    {
        instance.getParameters()[value.index]->setValueNotifyingHost (value.value / value.fullScale);
    }

    // Whether the host holds channel 1's project values on channel 2 too.
    static bool hostHeardTheCopy (juce::AudioPluginInstance& instance)
    {
        for (const auto& [one, two] : channelTwins)
            if (std::abs (instance.getParameters()[valueOfKnob (two).index]->getValue()
                          - valueOfKnob (one).value / valueOfKnob (one).fullScale) > 1.0e-4f)
                return false;

        return true;
    }

    bool unitHoldsTheProject()
    {
        for (const auto& value : dualMonoProject)
            if (unit->getState().getKnob (value.knob) != unitValueOf (value))
                return false;

        return true;
    }

    VirtualLan lan;
    int unitHost = -1;
    std::unique_ptr<SimUnit::SimulatedUnit> unit;
};

TEST_F (Vst3DualMonoRoundTripTest, AFreshInstanceLoadsExactlyTheSavedChannelTwoValues)
{
    constexpr int patience = 30000;
    juce::MemoryBlock saved;
    {
        auto source = createInstance();
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (48000.0, 512);

        // Connected once the unit takes a change (it then also knows the unit's serial).
        const ProjectValue probe { 2, 2, 77, 255 };
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    set (*source, probe);
                                    return unit->getState().getKnob (2) == 77;
                                },
                                patience));

        // Connecting, the plug-in took the unit's report and told this host, which hands a
        // change told from the plug-in's own thread back to the plug-in on a later tick of its
        // message thread: one still waiting would overtake the project's values set below.
        // Saving makes the host hand them over now.
        juce::MemoryBlock handedOver;
        source->getStateInformation (handedOver);

        // Turning Dual Mono on, the plug-in copies channel 1 to channel 2 and tells the host,
        // whose VST3 hosting queues what the plug-in tells it from its own thread: a copy still
        // queued when a channel-2 value is set below would be handed to the plug-in after it
        // and overwrite it. Channel 2 is set once the host has heard the copy and handed it over.
        const auto* dualMonoOn = &valueOfKnob (22);

        for (auto value = std::begin (dualMonoProject); value != dualMonoOn + 1; ++value)
            set (*source, *value);

        ASSERT_TRUE (pumpUntil ([&] { return hostHeardTheCopy (*source); }, patience));
        source->getStateInformation (handedOver);

        for (auto value = dualMonoOn + 1; value != std::end (dualMonoProject); ++value)
            set (*source, *value);

        ASSERT_TRUE (pumpUntil ([&] { return unitHoldsTheProject(); }, patience));
        source->getStateInformation (saved);
    }

    // The unit forgets the project before a fresh instance loads it.
    for (const auto& value : dualMonoProject)
        unit->getState().setKnob (value.knob, 0);

    for (const auto withUnit : { true, false })
    {
        SCOPED_TRACE (withUnit ? "with the unit" : "without a unit");

        if (! withUnit)
            unit->stop();

        auto target = createInstance();
        ASSERT_NE (target, nullptr);
        target->setStateInformation (saved.getData(), (int) saved.getSize());
        target->prepareToPlay (48000.0, 512);
        pumpFor (200);

        for (const auto& value : dualMonoProject)
            EXPECT_NEAR (target->getParameters()[value.index]->getValue(), value.value / value.fullScale, 1.0e-4f) << value.knob;

        if (withUnit)
        {
            EXPECT_TRUE (pumpUntil ([&] { return unitHoldsTheProject(); }, patience));

            // Its later reports change nothing.
            pumpFor (1500);
            EXPECT_TRUE (unitHoldsTheProject());

            for (const auto& value : dualMonoProject)
                EXPECT_NEAR (target->getParameters()[value.index]->getValue(), value.value / value.fullScale, 1.0e-4f) << value.knob;
        }
    }
}
} // namespace
