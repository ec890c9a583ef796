/*
 * Tests the plugin processor: its starting state tree and property order, its buses and program
 * interface, which layouts it accepts, audio pass-through and mono handling, environment-driven
 * settings, and state save and restore. processBlock is run inside a RealtimeProbe to show that it
 * neither allocates nor locks, and the probe's own detection is tested as well. Several tests set
 * or unset environment variables before constructing a processor, because the processor reads them
 * at construction. Those tests restore the variables afterwards so later tests see the usual
 * environment.
 */
#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include "../support/RealtimeProbe.h"
#include "../support/WorkerCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <new>

namespace
{
// Sample s of channel c holds (c + 1) * 0.001 * (s + 1), so channel 1, sample 0 is 0.002. Channels
// differ, so a copy from one channel to another would show.
juce::AudioBuffer<float> rampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int channel = 0; channel < channels; ++channel)
        for (int sample = 0; sample < samples; ++sample)
            buffer.setSample (channel, sample, (float) (channel + 1) * 0.001f * (float) (sample + 1));

    return buffer;
}

// Compares floats exactly, so pass-through has to be bit-identical. b must have at least as many
// samples as a.
bool channelsEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    for (int sample = 0; sample < a.getNumSamples(); ++sample)
        if (a.getSample (channel, sample) != b.getSample (channel, sample))
            return false;

    return true;
}
} // namespace

// Hosts on Linux create and delete the processor on their own thread while JUCE's message
// thread runs; the starting state must be the same as when it is made on the message thread.
enum class BuiltOn
{
    messageThread,
    hostThread
};

class StartingStateTest : public ::testing::TestWithParam<BuiltOn>
{
};

// Runs the state test once per build thread and names each run after it.
INSTANTIATE_TEST_SUITE_P (ProcessorTest, StartingStateTest,
                          ::testing::Values (BuiltOn::messageThread, BuiltOn::hostThread),
                          [] (const auto& info) { return info.param == BuiltOn::messageThread ? "OnTheMessageThread" : "OnAHostThread"; });

TEST_P (StartingStateTest, StateTreeHoldsTheStartingPropertiesInOrder)
{
    // Runs the function on the test's own thread or through callOnWorker, depending on the
    // parameter, and returns its result.
    const auto onBuildingThread = [] (auto function)
    {
        return GetParam() == BuiltOn::messageThread ? function() : callOnWorker (function);
    };

    auto processor = onBuildingThread ([] { return std::make_unique<RVL::PluginProcessor>(); });

    // Whatever the construction left for the message thread lands now.
    pumpFor (300);

    const auto& state = processor->apvts.state;

    EXPECT_EQ (state.getType().toString(), "ZENTRA");

    // Expected properties in index order. APPDATA_PATH is built from XDG_CONFIG_HOME.
    const std::pair<juce::Identifier, juce::var> expected[] = {
        { Ids::PORT, 21 },
        { Ids::DEVICE_NAME, "ZENTRA" },
        { Ids::DEVICE_RVL_TYPE, "ZENTRA" },
        { Ids::PLUGIN_INIT, true },
        { Ids::MOUSE_DRAG, false },
        { Ids::APPDATA_PATH, juce::String (std::getenv ("XDG_CONFIG_HOME")) + "/Ravolt/Zentravox" },
        { Ids::HTTP_PORT, 80 },
        { Ids::MANUAL_OVERRIDE, false },
        { Ids::DEVICE_FINDER_SEARCHING, true },
        { Ids::DEVICE_IP, "" },
        { Ids::SLAVE_CONNECTED_IP, "" },
        { Ids::DEVICE_PORT, 0 },
        { Ids::CONNECTION, false },
    };

    // Asserted so that the loop below cannot index past the expected table.
    ASSERT_EQ (state.getNumProperties(), (int) std::size (expected));

    for (int index = 0; index < state.getNumProperties(); ++index)
    {
        EXPECT_EQ (state.getPropertyName (index).toString(), expected[index].first.toString()) << index;
        EXPECT_EQ (state[expected[index].first], expected[index].second) << expected[index].first.toString();
    }

    // The twenty parameters, then the empty list of units found and the empty name list.
    ASSERT_EQ (state.getNumChildren(), 22);

    for (int index = 0; index < 20; ++index)
        EXPECT_TRUE (state.getChild (index).hasType ("PARAM"));

    // The found-units list and the name list follow the 20 parameters, at indices 20 and 21.
    EXPECT_TRUE (state.getChild (20).hasType (Ids::DEVICE_IP_LIST));
    EXPECT_TRUE (state.getChild (21).hasType (Ids::DNAME_ARRAY));

    for (const auto& child : state)
        EXPECT_EQ (child.getNumChildren(), 0) << child.getType().toString() << " " << child["id"].toString();

    // The processor is destroyed on the thread that built it.
    onBuildingThread ([&processor] { processor.reset(); return true; });
}

TEST (ProcessorTest, HasStereoBusesAndOneProgramNamedAfterTheUnit)
{
    RVL::PluginProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ (processor.getName(), "ZENTRA");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Out-of-range indices -1 and 7 are included. No call may change the current program or rename
    // it.
    for (int index : { -1, 0, 1, 7 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "Other");
        EXPECT_EQ (processor.getProgramName (index), "ZENTRA");
    }

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorTest, TcpQuitOnTheRootRaisesBroadcastDown)
{
    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;
    // TCP_QUIT on a child node must not raise BROADCAST_DOWN; only the root's property does.
    state.getChildWithName (Ids::DEVICE_IP_LIST).setProperty (Ids::TCP_QUIT, 1, nullptr);
    EXPECT_FALSE (state.hasProperty (Ids::BROADCAST_DOWN));

    state.setProperty (Ids::TCP_QUIT, 1, nullptr);
    EXPECT_TRUE ((bool) state[Ids::BROADCAST_DOWN]);
}

TEST (ProcessorTest, MonoInputClearsOnlyTheSurplusOutputChannel)
{
    RVL::PluginProcessor processor;

    auto layout = processor.getBusesLayout();
    layout.inputBuses.set (0, juce::AudioChannelSet::mono());
    // One mono input with the default stereo output.
    ASSERT_TRUE (processor.setBusesLayout (layout));

    const auto original = rampBuffer (2, 256);
    auto buffer = original;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    processor.processBlock (buffer, midi);

    // Channel 0 passes unchanged, surplus channel 1 is silenced, and the MIDI event is left in
    // place.
    EXPECT_TRUE (channelsEqual (buffer, original, 0));
    EXPECT_EQ (buffer.getMagnitude (1, 0, buffer.getNumSamples()), 0.0f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST (ProcessorTest, AcceptsStereoOutWithAStereoOrMonoInputOnly)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool accepted;
    };

    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::quadraphonic(), false },
        { Set::discreteChannels (64), Set::discreteChannels (64), false },
    };

    RVL::PluginProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.input.getDescription() + " to " + c.output.getDescription()).toStdString());
        // Builds a BusesLayout from one input set and one output set.
        EXPECT_EQ (processor.checkBusesLayoutSupported ({ { c.input }, { c.output } }), c.accepted);
    }
}

TEST (ProcessorTest, EqualChannelCountsPassAudioUnchanged)
{
    RVL::PluginProcessor processor;

    const auto original = rampBuffer (2, 512);
    auto buffer = original;
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);

    EXPECT_TRUE (channelsEqual (buffer, original, 0));
    EXPECT_TRUE (channelsEqual (buffer, original, 1));
}

TEST (ProcessorTest, ProcessBlockNeitherAllocatesNorLocks)
{
    RVL::PluginProcessor processor;

    // The mono layout also takes the path that clears the surplus channel.
    auto layout = processor.getBusesLayout();
    layout.inputBuses.set (0, juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (layout));

    auto buffer = rampBuffer (2, 1024);
    juce::MidiBuffer midi;

    std::size_t allocations = 0, locks = 0;
    {
        RealtimeProbe probe;

        for (int block = 0; block < 100; ++block)
            processor.processBlock (buffer, midi);

        // Counts are read inside the scope, before the probe is destroyed.
        allocations = probe.allocations();
        locks = probe.locks();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}

TEST (ProcessorTest, RealtimeProbeSeesAllocationsAndLocks)
{
    std::size_t allocations = 0, locks = 0;
    {
        RealtimeProbe probe;
        // At least one allocation, since make_unique allocates the string object. The
        // 100-character text may allocate again.
        auto text = std::make_unique<std::string> (100, 'x');
        std::mutex mutex;
        const std::lock_guard<std::mutex> guard (mutex);
        allocations = probe.allocations();
        locks = probe.locks();
    }

    EXPECT_GE (allocations, 1u);
    EXPECT_EQ (locks, 1u);
}

TEST (ProcessorTest, RealtimeProbeSeesEveryFormOfNew)
{
    // Each form allocates and frees one block through the matching global operators, which
    // the probe replaces as a set.
    constexpr std::align_val_t wide { 64 };
    // Eight forms: plain, array, nothrow, aligned, and aligned with nothrow, each as a single
    // object and as an array. The fifth also uses sized delete.
    const std::function<void()> forms[] = {
        [] { ::operator delete (::operator new (24)); },
        [] { ::operator delete[] (::operator new[] (24)); },
        [] { ::operator delete (::operator new (24, std::nothrow), std::nothrow); },
        [] { ::operator delete[] (::operator new[] (24, std::nothrow), std::nothrow); },
        [=] { ::operator delete (::operator new (24, wide), 24, wide); },
        [=] { ::operator delete[] (::operator new[] (24, wide), wide); },
        [=] { ::operator delete (::operator new (24, wide, std::nothrow), wide, std::nothrow); },
        [=] { ::operator delete[] (::operator new[] (24, wide, std::nothrow), wide, std::nothrow); },
    };

    for (std::size_t form = 0; form < std::size (forms); ++form)
    {
        std::size_t allocations = 0;
        {
            RealtimeProbe probe;
            forms[form]();
            allocations = probe.allocations();
        }

        EXPECT_EQ (allocations, 1u) << "form " << form;
    }

    // The aligned form must return memory on a 64-byte boundary.
    void* block = ::operator new (24, wide);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 64, 0u);
    ::operator delete (block, wide);
}

TEST (ProcessorTest, HttpPortComesFromTheEnvironment)
{
    struct Case
    {
        const char* text;
        int port;
    };

    // Leading spaces and trailing text are accepted, and 65535 is the highest port taken. Zero,
    // negatives, 65536, empty, non-numeric and overflowing text, and an unset variable all fall
    // back to 80.
    constexpr Case cases[] = {
        { "8080", 8080 }, { " 8080", 8080 }, { "8080x", 8080 }, { "65535", 65535 }, { "65536", 80 },
        { "0", 80 },      { "-1", 80 },      { "", 80 },        { "abc", 80 },     { "99999999999999999999", 80 },
        { nullptr, 80 },
    };

    for (const auto& testCase : cases)
    {
        if (testCase.text != nullptr)
            setenv ("RVL_DEVICE_HTTP_PORT", testCase.text, 1);
        else
            unsetenv ("RVL_DEVICE_HTTP_PORT");

        RVL::PluginProcessor processor;
        EXPECT_EQ (processor.apvts.state[Ids::HTTP_PORT], juce::var (testCase.port))
            << (testCase.text != nullptr ? testCase.text : "(unset)");
    }

    // Removed so that later processors see the default port.
    unsetenv ("RVL_DEVICE_HTTP_PORT");
}

TEST (ProcessorTest, SettingsFolderIsEmptyWithoutAnyHome)
{
    // Saved here so they can be restored after the processor built without them is gone.
    const juce::String home (std::getenv ("HOME"));
    const juce::String config (std::getenv ("XDG_CONFIG_HOME"));
    unsetenv ("HOME");
    unsetenv ("XDG_CONFIG_HOME");

    {
        RVL::PluginProcessor processor;
        EXPECT_EQ (processor.apvts.state[Ids::APPDATA_PATH], juce::var (juce::String()));
    }

    setenv ("HOME", home.toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", config.toRawUTF8(), 1);
}

TEST (ProcessorTest, ConstructingAndDeletingAtOnceReturnsQuickly)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto processor = std::make_unique<RVL::PluginProcessor>();
    processor.reset();

    // Far below the ten seconds that a hanging pool job could cost.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
}

TEST (ProcessorTest, FactoryCreatesTheProcessor)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    EXPECT_NE (dynamic_cast<RVL::PluginProcessor*> (plugin.get()), nullptr);
}

// The values are set on one processor, saved to a block, and read back by a fresh one.
TEST (ProcessorTest, StateRoundTripRestoresParameterValues)
{
    juce::MemoryBlock blob;
    {
        RVL::PluginProcessor source;
        // A normalised 0.5 is expected to read back as 127.5 in the parameter's own range.
        source.apvts.getParameter ("0")->setValueNotifyingHost (0.5f);
        source.apvts.getParameter ("22")->setValueNotifyingHost (1.0f);
        // Converted to normalised form so that 12 reads back exactly.
        source.apvts.getParameter ("7")->setValueNotifyingHost (source.apvts.getParameter ("7")->convertTo0to1 (12.0f));
        source.getStateInformation (blob);
    }

    RVL::PluginProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (target.apvts.getRawParameterValue ("0")->load(), 127.5f);
    EXPECT_FLOAT_EQ (target.apvts.getRawParameterValue ("22")->load(), 1.0f);
    EXPECT_FLOAT_EQ (target.apvts.getRawParameterValue ("7")->load(), 12.0f);
}

// Sends a wrong root tag, unreadable bytes, and a null pointer with size zero. Parameter 0 must
// stay at 0 after all three.
TEST (ProcessorTest, ForeignOrBrokenStateChangesNothing)
{
    RVL::PluginProcessor processor;

    juce::XmlElement foreign ("OTHER");
    auto* param = foreign.createNewChildElement ("PARAM");
    param->setAttribute ("id", "0");
    param->setAttribute ("value", 200.0);

    juce::MemoryBlock foreignBlob;
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignBlob);

    const char garbage[] = "VC2!\xff\xff\xff\x7fnot xml";

    processor.setStateInformation (foreignBlob.getData(), (int) foreignBlob.getSize());
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    processor.setStateInformation (nullptr, 0);

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("0")->load(), 0.0f);
}
