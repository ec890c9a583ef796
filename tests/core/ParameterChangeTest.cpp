#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include "support/KnobRequests.h"
#include "support/MessagePump.h"
#include "support/RealtimeProbe.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace
{
class ParameterChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (unit.start()) << unit.getError();
        state().setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
        state().setProperty (Ids::HTTP_PORT, unit.getHttpPort(), nullptr);
        state().setProperty (Ids::PLUGIN_INIT, false, nullptr);
    }

    juce::ValueTree& state() { return processor.apvts.state; }

    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const juce::String& id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    bool unitReceives (const std::string& id, const std::string& value)
    {
        return pumpUntil ([&] { return KnobRequests::received (unit.getRequests(), id, value); }, 5000);
    }

    std::vector<KnobRequests::Pair> pairsAfterQuietTime()
    {
        pumpFor (100);
        return KnobRequests::allPairs (unit.getRequests());
    }

    void markOverridden (const juce::String& id)
    {
        juce::ValueTree flag (Ids::MANUAL_OVERRIDE);
        flag.setProperty (Ids::MANUAL_OVERRIDE, true, nullptr);
        state().getChildWithProperty ("id", id).appendChild (flag, nullptr);
    }

    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    RVL::PluginProcessor processor;
};

TEST_F (ParameterChangeTest, ValuesAreTransformedAndRoundedForTheUnit)
{
    struct Case
    {
        const char* id;
        float value;
        const char* sent;
    };

    const Case cases[] = {
        { "5", 1.0f, "255" },   // Autogain on
        { "5", 0.0f, "0" },
        { "10", 3.5f, "4" },    // Mode, halves away from zero
        { "6", 0.0f, "1" },     // Meter Image
        { "6", 20.0f, "21" },
        { "0", 2.49f, "2" },
        { "1", 2.5f, "3" },
        { "7", 15.0f, "15" },   // Display Brightness unchanged
    };

    for (const auto& c : cases)
    {
        unit.getRequests().clear();
        setParameter (c.id, c.value);
        EXPECT_TRUE (unitReceives (c.id, c.sent)) << c.id << " = " << c.value;
    }
}

TEST_F (ParameterChangeTest, ModeIsSentWithItsOffsetInDualMono)
{
    setParameter ("10", 3.5f);
    setParameter ("22", 1.0f);
    EXPECT_TRUE (unitReceives ("10", "16"));
    EXPECT_TRUE (unitReceives ("22", "1"));

    unit.getRequests().clear();
    setParameter ("22", 0.0f);
    EXPECT_TRUE (unitReceives ("10", "4"));
    EXPECT_TRUE (unitReceives ("22", "0"));
}

TEST_F (ParameterChangeTest, NothingIsSentBeforeTheUnitsOwnValuesArrived)
{
    state().setProperty (Ids::PLUGIN_INIT, true, nullptr);
    setParameter ("0", 100.0f);
    setParameter ("15", 20.0f);
    setParameter ("22", 1.0f);

    EXPECT_TRUE (pairsAfterQuietTime().empty());
    EXPECT_EQ (parameterValue ("15"), 100.0f); // the copy to channel 2 still happens
    EXPECT_EQ (state()[Ids::DUAL_MONO], juce::var (true));
}

TEST_F (ParameterChangeTest, OverriddenKnobIsNotSentButIsPartOfTheWholeSet)
{
    markOverridden ("0");
    setParameter ("0", 100.0f);
    setParameter ("1", 50.0f);
    EXPECT_TRUE (unitReceives ("1", "50"));
    EXPECT_FALSE (KnobRequests::received (unit.getRequests(), "0", "100"));

    processor.sendAllParametersToDevice();
    EXPECT_TRUE (unitReceives ("0", "100"));
}

TEST_F (ParameterChangeTest, DualMonoCopiesChannelOneAndResendsMode)
{
    setParameter ("0", 100.0f);
    setParameter ("15", 20.0f);
    setParameter ("16", 0.0f);
    ASSERT_TRUE (unitReceives ("15", "20"));
    unit.getRequests().clear();

    setParameter ("22", 1.0f);

    EXPECT_EQ (parameterValue ("15"), 100.0f);
    EXPECT_EQ (state()[Ids::DUAL_MONO], juce::var (true));
    EXPECT_TRUE (unitReceives ("15", "100"));

    const auto pairs = pairsAfterQuietTime();
    const std::map<std::string, std::string> sent (pairs.begin(), pairs.end());
    const std::map<std::string, std::string> expected { { "15", "100" }, { "10", "12" }, { "22", "1" } };
    EXPECT_EQ (sent, expected);
}

// Turning Dual Mono on copies channel 1 each time, also after it was on and off before.
TEST_F (ParameterChangeTest, DualMonoCopiesChannelOneEachTimeItIsTurnedOn)
{
    for (const auto onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "on a host thread" : "on the message thread");
        setParameter ("0", 100.0f);
        setParameter ("22", 1.0f);
        setParameter ("22", 0.0f);
        setParameter ("15", 20.0f);

        if (onHostThread)
            std::thread ([this] { setParameter ("22", 1.0f); }).join();
        else
            setParameter ("22", 1.0f);

        EXPECT_TRUE (pumpUntil ([&] { return parameterValue ("15") == 100.0f; }));
        setParameter ("22", 0.0f);
    }
}

// A processor as the given wrapper makes it.
std::unique_ptr<RVL::PluginProcessor> processorInside (juce::AudioProcessor::WrapperType wrapper)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<RVL::PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Sets a parameter to a value in its own range, telling the host.
void setValueOf (RVL::PluginProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// What the host's wrapper hears of the processor's parameters: the indices, in order. While the
// host makes a change of its own, the wrapper keeps it from the host by a mark on the thread
// the host makes it on, which stays for as long as that change runs or, as VST2's does, only
// until the wrapper hears of the next change on that thread.
struct HostSide : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (markedThread.load() == std::this_thread::get_id())
        {
            if (markLastsOneChange)
                markedThread = std::thread::id();

            return;
        }

        heard.push_back (index);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // The host's own change, made on this thread.
    void makeOwnChange (const std::function<void()>& change)
    {
        markedThread = std::this_thread::get_id();
        change();
        markedThread = std::thread::id();
    }

    std::vector<int> heard;
    std::atomic<std::thread::id> markedThread {};
    bool markLastsOneChange = false;
};

// A VST3 or VST2 host sets its side of the plug-in up before it first prepares it, and may
// tear it down at any time once it has deactivated it, so the plug-in's own changes tell it
// nothing while it is not prepared: a reported value
// is dropped, and the Dual Mono copy waits for the host to prepare the plug-in again, whether
// Dual Mono was turned on on the message thread or on a host thread. Other wrappers queue
// what they tell their hosts and keep hearing of the changes.
TEST (HostNotificationTest, ADeactivatedPluginTellsAVstHostNothingOfItsOwnChanges)
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    struct Case
    {
        const char* name;
        Wrapper wrapper;
        bool onHostThread, hostHearsWhileDeactivated;
        bool preparedBefore = true; // else the host has not prepared the plug-in yet
    };

    const Case cases[] = {
        { "VST3, Dual Mono on the message thread", Wrapper::wrapperType_VST3, false, false },
        { "VST3, Dual Mono on a host thread", Wrapper::wrapperType_VST3, true, false },
        { "VST2, Dual Mono on a host thread", Wrapper::wrapperType_VST, true, false },
        { "another wrapper", Wrapper::wrapperType_Undefined, true, true },
        { "VST3 not yet prepared, Dual Mono on the message thread", Wrapper::wrapperType_VST3, false, false, false },
        { "VST2 not yet prepared, Dual Mono on a host thread", Wrapper::wrapperType_VST, true, false, false },
    };

    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    ASSERT_TRUE (unit.start()) << unit.getError();

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto created = processorInside (testCase.wrapper);
        auto& processor = *created;
        auto& state = processor.apvts.state;
        state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
        state.setProperty (Ids::HTTP_PORT, unit.getHttpPort(), nullptr);
        state.setProperty (Ids::PLUGIN_INIT, false, nullptr);

        const auto set = [&processor] (const char* id, float value) { setValueOf (processor, id, value); };

        const auto value = [&processor] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };

        set ("0", 100.0f);
        set ("15", 20.0f);
        if (testCase.preparedBefore)
        {
            processor.prepareToPlay (48000.0, 256);
            processor.releaseResources();
        }

        HostSide host;
        processor.addListener (&host);
        const auto heard = [&host, &processor] (const char* id)
        {
            return std::count (host.heard.begin(), host.heard.end(), processor.apvts.getParameter (id)->getParameterIndex());
        };

        if (testCase.onHostThread)
            std::thread ([&] { set ("22", 1.0f); }).join();
        else
            set ("22", 1.0f);

        processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0],[77,0,0,0,0]]})", "127.0.0.1");
        pumpFor (100);

        EXPECT_EQ (value ("15") == 100.0f, testCase.hostHearsWhileDeactivated);
        EXPECT_EQ (value ("1") == 77.0f, testCase.hostHearsWhileDeactivated);
        EXPECT_EQ (heard ("15"), testCase.hostHearsWhileDeactivated ? 1 : 0);
        EXPECT_EQ (heard ("1"), testCase.hostHearsWhileDeactivated ? 1 : 0);

        processor.prepareToPlay (48000.0, 256);

        EXPECT_TRUE (pumpUntil ([&] { return heard ("15") == 1; }));
        EXPECT_EQ (value ("15"), 100.0f);
        EXPECT_TRUE (pumpUntil ([&] { return KnobRequests::received (unit.getRequests(), "15", "100"); }, 5000));
        processor.removeListener (&host);
    }
}

// A VST host turns Dual Mono on, on a thread of its own or on the plug-in's message thread
// (the host's thread is the message thread on Windows). Either way it hears the channel-2
// copy that change causes and never its own change.
TEST (HostNotificationTest, AVstHostHearsTheCopyItsDualMonoChangeCausesButNotTheChange)
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    struct Case
    {
        const char* name;
        Wrapper wrapper;
        bool onHostThread, markLastsOneChange;
    };

    const Case cases[] = {
        { "VST2 on the message thread", Wrapper::wrapperType_VST, false, true },
        { "VST3 on the message thread", Wrapper::wrapperType_VST3, false, false },
        { "VST2 on a host thread", Wrapper::wrapperType_VST, true, true },
        { "VST3 on a host thread", Wrapper::wrapperType_VST3, true, false },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto created = processorInside (testCase.wrapper);
        auto& processor = *created;
        processor.prepareToPlay (48000.0, 256);

        const auto indexOf = [&processor] (const char* id) { return processor.apvts.getParameter (id)->getParameterIndex(); };

        setValueOf (processor, "0", 100.0f);
        setValueOf (processor, "15", 20.0f);

        HostSide host;
        host.markLastsOneChange = testCase.markLastsOneChange;
        processor.addListener (&host);
        const auto turnDualMonoOn = [&] { host.makeOwnChange ([&] { setValueOf (processor, "22", 1.0f); }); };

        if (testCase.onHostThread)
            std::thread (turnDualMonoOn).join();
        else
            turnDualMonoOn();

        EXPECT_TRUE (pumpUntil ([&] { return ! host.heard.empty(); }));
        pumpFor (50);
        EXPECT_EQ (host.heard, std::vector<int> { indexOf ("15") });
        EXPECT_EQ (processor.apvts.getRawParameterValue ("15")->load(), 100.0f);
        processor.removeListener (&host);
    }
}

// Inside a VST wrapper the channel-2 copy of a Dual Mono change made on the message thread
// waits until that change has returned. A channel-2 value the host sets before the copy is
// made is newer than the copy and stays, wherever the host makes its changes.
TEST (HostNotificationTest, AChannelTwoValueSetRightAfterDualMonoOnOutlivesTheCopy)
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    for (const auto wrapper : { Wrapper::wrapperType_VST, Wrapper::wrapperType_VST3 })
    {
        for (const auto onHostThread : { false, true })
        {
            SCOPED_TRACE (juce::String (wrapper == Wrapper::wrapperType_VST ? "VST2" : "VST3")
                          + (onHostThread ? " on a host thread" : " on the message thread"));
            const auto created = processorInside (wrapper);
            auto& processor = *created;
            processor.prepareToPlay (48000.0, 256);

            setValueOf (processor, "0", 100.0f);
            setValueOf (processor, "15", 20.0f);

            const auto hostChanges = [&]
            {
                setValueOf (processor, "22", 1.0f);
                setValueOf (processor, "15", 60.0f);
            };

            if (onHostThread)
                std::thread (hostChanges).join();
            else
                hostChanges();

            pumpFor (100);
            EXPECT_EQ (processor.apvts.getRawParameterValue ("15")->load(), 60.0f);
        }
    }
}

TEST_F (ParameterChangeTest, WholeSetHoldsAllTwentyParameters)
{
    processor.sendAllParametersToDevice();
    ASSERT_TRUE (unitReceives ("7", "8"));

    const auto pairs = pairsAfterQuietTime();
    const std::map<std::string, std::string> sent (pairs.begin(), pairs.end());
    EXPECT_EQ (pairs.size(), 20u);
    EXPECT_EQ (sent.size(), 20u);
    EXPECT_EQ (sent.at ("5"), "0");
    EXPECT_EQ (sent.at ("6"), "1");
    EXPECT_EQ (sent.at ("22"), "0");
}

TEST_F (ParameterChangeTest, WholeSetNeedsAUnitAddress)
{
    state().setProperty (Ids::DEVICE_IP, "", nullptr);
    processor.sendAllParametersToDevice();
    EXPECT_TRUE (pairsAfterQuietTime().empty());
}

TEST_F (ParameterChangeTest, ChangeOnAHostThreadNeitherAllocatesNorLocks)
{
    std::size_t allocations = 1, locks = 1;
    const auto dualMono = processor.apvts.getParameter ("22")->getParameterIndex();
    auto* attack = processor.apvts.getParameter ("0");
    const auto attackIndex = attack->getParameterIndex();
    const auto attackValue = attack->convertTo0to1 (42.0f);
    std::thread host ([&]
                      {
                          RealtimeProbe probe;
                          processor.parameterValueChanged (dualMono, 1.0f);
                          processor.parameterValueChanged (attackIndex, attackValue);
                          allocations = probe.allocations();
                          locks = probe.locks();
                      });
    host.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_TRUE (unitReceives ("0", "42"));
    EXPECT_EQ (state()[Ids::DUAL_MONO], juce::var (true));
}

TEST_F (ParameterChangeTest, ALaterChangeOnTheMessageThreadIsNotOvertakenByAnEarlierHostChange)
{
    std::thread host ([this] { setParameter ("0", 10.0f); });
    host.join();
    setParameter ("0", 20.0f);

    ASSERT_TRUE (unitReceives ("0", "20"));
    pumpFor (50);
    EXPECT_EQ (unit.getState().getKnob (0), 20);
}

TEST_F (ParameterChangeTest, HostAutomationReachesTheUnitInOrderAndTouchesTheTreeOnTheMessageThreadOnly)
{
    struct ThreadCheck : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            offMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
        }

        std::atomic<int> offMessageThread { 0 };
    } check;

    state().addListener (&check);
    constexpr int steps = 200;
    std::atomic<bool> done { false };

    std::thread host ([&]
                      {
                          for (int step = 1; step <= steps; ++step)
                          {
                              for (const auto* id : { "0", "1" })
                              {
                                  auto* parameter = processor.apvts.getParameter (id);
                                  parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) step));
                              }

                              if (step == steps / 2)
                                  processor.apvts.getParameter ("22")->setValueNotifyingHost (1.0f);

                              std::this_thread::sleep_for (std::chrono::microseconds (200));
                          }

                          done = true;
                      });

    const auto finished = pumpUntil ([&] { return done && unit.getState().getKnob (0) == steps && unit.getState().getKnob (1) == steps; }, 10000);
    host.join();
    state().removeListener (&check);
    ASSERT_TRUE (finished);

    // "0" is always changed before "1", so the unit never holds a newer "1" than "0".
    int latest[2] = { 0, 0 };

    for (const auto& request : unit.getRequests().all())
    {
        for (const auto& [id, value] : KnobRequests::pairsIn (request.path))
        {
            if (id == "0" || id == "1")
            {
                const auto v = std::stoi (value);
                EXPECT_GE (v, latest[id == "1"]) << id;
                latest[id == "1"] = v;
            }
        }

        EXPECT_GE (latest[0], latest[1]);
    }

    EXPECT_EQ (check.offMessageThread.load(), 0);
    EXPECT_EQ (state()[Ids::DUAL_MONO], juce::var (true));
    // Attack2 took Attack's value when the message thread applied the Dual Mono switch
    EXPECT_GE (parameterValue ("15"), (float) steps / 2);
}

// A host thread changes parameters the way a host does: through the parameter, on its own thread.
struct Step
{
    const char* id;   // a parameter, or "report" for a knob report the unit sends at that moment
    float value;
    bool onHostThread; // in the host-thread run
};

struct Outcome
{
    std::vector<KnobRequests::Pair> sent; // every pair the unit received, sorted
    std::map<juce::String, float> parameters;
};

// Runs the steps on a fresh processor and unit. Consecutive marked steps run together on one
// host thread when hostThreads is true; everything else runs on the message thread.
Outcome runSteps (const std::vector<Step>& steps, bool hostThreads)
{
    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    EXPECT_TRUE (unit.start()) << unit.getError();
    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;
    state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
    state.setProperty (Ids::HTTP_PORT, unit.getHttpPort(), nullptr);
    state.setProperty (Ids::PLUGIN_INIT, false, nullptr);

    const auto set = [&processor] (const Step& step)
    {
        auto* parameter = processor.apvts.getParameter (step.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (step.value));
    };

    // The same start for every run: channel 1 and channel 2 differ, and the unit has it all.
    for (const auto* id : { "0", "3", "15", "18" })
        set ({ id, juce::String (id).getIntValue() < 15 ? 100.0f : 20.0f, false });

    EXPECT_TRUE (pumpUntil ([&] { return unit.getState().getKnob (18) == 20 && unit.getState().getKnob (0) == 100; }));
    unit.getRequests().clear();

    for (size_t i = 0; i < steps.size();)
    {
        if (hostThreads && steps[i].onHostThread)
        {
            auto end = i;

            while (end < steps.size() && steps[end].onHostThread)
                ++end;

            std::thread host ([&, i, end]
                              {
                                  for (auto j = i; j < end; ++j)
                                      set (steps[j]);
                              });
            host.join();
            i = end;
            continue;
        }

        if (juce::String (steps[i].id) == "report")
            processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0],[)" + juce::String (steps[i].value) + R"(,0,0,0,0]]})", "127.0.0.1");
        else
            set (steps[i]);

        ++i;
    }

    pumpFor (300);
    Outcome outcome;
    outcome.sent = KnobRequests::allPairs (unit.getRequests());
    std::sort (outcome.sent.begin(), outcome.sent.end());

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            outcome.parameters[withId->paramID] = withId->convertFrom0to1 (withId->getValue());

    return outcome;
}

struct StepsCase
{
    const char* name;
    std::vector<Step> steps;
};

// Each case once on the message thread and once with its marked steps on host threads: the
// unit receives the same, and the parameters end the same.
void expectHostThreadsGiveTheMessageThreadsEffects (const std::vector<StepsCase>& cases)
{
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto onMessageThread = runSteps (testCase.steps, false);
        const auto fromHostThreads = runSteps (testCase.steps, true);

        EXPECT_FALSE (onMessageThread.sent.empty());
        EXPECT_EQ (fromHostThreads.sent, onMessageThread.sent);
        EXPECT_EQ (fromHostThreads.parameters, onMessageThread.parameters);
    }
}

TEST (HostThreadChangeTest, HostThreadChangesHaveTheEffectsOfTheSameChangesOnTheMessageThread)
{
    const std::vector<StepsCase> cases {
        { "Dual Mono on, then channel 2 set", { { "22", 1, true }, { "15", 30, true } } },
        { "Dual Mono on and off again at once", { { "22", 1, true }, { "22", 0, true } } },
        { "Dual Mono on while a report is applied", { { "22", 1, true }, { "report", 77, false } } },
        { "Dual Mono off while a report is applied", { { "22", 1, false }, { "10", 5, false }, { "22", 0, true }, { "report", 66, false } } },
        { "Mode after Dual Mono on", { { "22", 1, true }, { "10", 5, true } } },
        { "channel 1 after Dual Mono on", { { "22", 1, true }, { "3", 40, true } } },
        { "on, off, on with channel 2 between", { { "22", 1, true }, { "22", 0, true }, { "18", 90, true }, { "22", 1, true } } },
    };

    expectHostThreadsGiveTheMessageThreadsEffects (cases);
}

// Dual Mono's edges among other changes made on a host thread, which the message thread takes
// together: each edge counts in its place, with channel 1 as it was then.
TEST (HostThreadChangeTest, DualMonoEdgesAmongHostThreadChangesHaveTheirMessageThreadEffects)
{
    const std::vector<StepsCase> cases {
        { "channel 1 moved after Dual Mono on, then off and on again", { { "22", 1, true }, { "0", 40, true }, { "22", 0, true }, { "22", 1, true } } },
        { "channel 2 set between on and off", { { "22", 1, true }, { "15", 30, true }, { "22", 0, true } } },
        { "channel 1 moved after Dual Mono on, then off", { { "22", 1, true }, { "3", 70, true }, { "22", 0, true } } },
        { "a value set again unchanged among changes", { { "0", 100, true }, { "22", 1, true }, { "0", 100, true } } },
    };

    expectHostThreadsGiveTheMessageThreadsEffects (cases);
}

// A host automates from its own thread and deletes the processor there, as JUCE's Linux
// wrappers let hosts do, while the message thread runs the hand-over and the batcher. Once
// the deletion has begun nothing handed over or stored is applied or sent; the
// ThreadSanitizer run of this test checks that no callback still runs alongside it.
TEST (HostThreadChangeTest, AProcessorAutomatedAndDeletedOnAHostThreadSendsNothingAfterwards)
{
    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    ASSERT_TRUE (unit.start()) << unit.getError();

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        auto processor = std::make_unique<RVL::PluginProcessor>();
        auto& state = processor->apvts.state;
        state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
        state.setProperty (Ids::HTTP_PORT, unit.getHttpPort(), nullptr);
        state.setProperty (Ids::PLUGIN_INIT, false, nullptr);

        std::atomic<bool> deleted { false };
        std::atomic<size_t> requestsWhenDeleted { 0 };
        std::thread host ([&]
                          {
                              for (int step = 0; step < 300; ++step)
                              {
                                  for (const auto* id : { "0", "15", "22" })
                                  {
                                      auto* parameter = processor->apvts.getParameter (id);
                                      parameter->setValueNotifyingHost ((float) ((step + cycle) % 7) / 6.0f);
                                  }

                                  if (step % 50 == 0)
                                      std::this_thread::sleep_for (std::chrono::milliseconds (2));
                              }

                              processor.reset();
                              requestsWhenDeleted = unit.getRequests().count();
                              deleted = true;
                          });

        ASSERT_TRUE (pumpUntil ([&] { return deleted.load(); }));
        host.join();

        // A request already on its way may still arrive; nothing after it.
        pumpFor (100);
        EXPECT_LE (unit.getRequests().count(), requestsWhenDeleted + 1);
    }
}
} // namespace
