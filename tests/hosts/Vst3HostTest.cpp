#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessagePump.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include "HostileInputs.h"
#include "UnitOnALan.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
// Loads the built VST3 bundle through JUCE's VST3 hosting, as a DAW would.
class Vst3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module sits at Zentravoxv2.vst3/Contents/x86_64-linux/Zentravoxv2.so.
        const auto bundle = juce::File (ZVX_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        ASSERT_EQ (descriptions.size(), 1) << bundle.getFullPathName();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The numeric parameter ID a VST3 host sees for one of the plug-in's text IDs.
    static juce::String vst3ParameterId (const juce::String& id)
    {
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
} // namespace

TEST_F (Vst3HostTest, DescribesItselfAsTheRemoteControlEffect)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Zentravoxv2");
    EXPECT_EQ (description.manufacturerName, "Ravolt");
    EXPECT_EQ (description.version, "2.6.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.startsWith ("Fx")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Vst3HostTest, ListsTheTwentyParametersInOrder)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        const char* id;
        const char* name;
        bool automatable;
    };

    constexpr Expected expected[] = {
        { "0", "Attack", true },      { "1", "Release", true },    { "2", "Input", true },
        { "3", "Output", true },      { "8", "Threshold", true },  { "10", "Mode", true },
        { "11", "ScFilter", true },   { "12", "Mix", true },       { "17", "Input2", true },
        { "15", "Attack2", true },    { "18", "Output2", true },   { "19", "Threshold2", true },
        { "16", "Release2", true },   { "20", "ScFilter2", true }, { "21", "Mix2", true },
        { "14", "Bypass", true },     { "5", "Autogain", true },   { "22", "Dual Mono", true },
        { "6", "Meter Image", false }, { "7", "Display Brightness", false },
    };

    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 20);

    for (int index = 0; index < 20; ++index)
    {
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected[index].id);
        EXPECT_EQ (parameter->getParameterID(), vst3ParameterId (expected[index].id));
        EXPECT_EQ (parameter->getName (100), expected[index].name);
        EXPECT_EQ (parameter->isAutomatable(), expected[index].automatable);
    }

    // The VST3 wrapper adds its own host bypass switch and nothing else.
    for (int index = 20; index < parameters.size(); ++index)
        EXPECT_EQ (parameters[index], instance->getBypassParameter());
}

TEST_F (Vst3HostTest, StateSavedByTheHostIsRestored)
{
    juce::MemoryBlock state;
    {
        auto source = createInstance();
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (48000.0, 512);
        source->getParameters()[0]->setValueNotifyingHost (0.5f);  // Attack
        source->getParameters()[19]->setValueNotifyingHost (1.0f); // Display Brightness
        source->getStateInformation (state);
    }

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NEAR (target->getParameters()[0]->getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (target->getParameters()[19]->getValue(), 1.0f, 1.0e-4f);
}

// The plug-in's own state travels as the component state inside the host's document.
TEST_F (Vst3HostTest, HostileStatesAreReadSafely)
{
    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    auto* attack = target->getParameters()[0];
    attack->setValueNotifyingHost (0.25f);

    for (const auto& hostile : hostileStates())
    {
        SCOPED_TRACE (hostile.name);
        juce::XmlElement hostState ("VST3PluginState");
        hostState.createNewChildElement ("IComponent")
            ->addTextElement (juce::MemoryBlock (hostile.blob.data(), hostile.blob.size()).toBase64Encoding());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (hostState, state);

        target->setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_NEAR (attack->getValue(), hostile.taken ? 100.0f / 255.0f : 0.25f, 1.0e-4f);
    }
}

namespace
{
// The plug-in on a private network with a simulated unit, made before the module is loaded.
class Vst3HostOnALanTest : public Vst3HostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (lan.ok()) << lan.error();
        setenv ("RVL_DEVICE_HTTP_PORT", juce::String (UnitOnALan::httpPort).toRawUTF8(), 1);
        Vst3HostTest::SetUp();
        instance = createInstance();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        ASSERT_NE (instance, nullptr);
        // A host has the plug-ins of a running session active.
        instance->prepareToPlay (48000.0, 512);
    }

    float attack() const { return instance->getParameters()[0]->getValue() * 255.0f; }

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

TEST_F (Vst3HostTest, AudioPassesThroughUnchanged)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 512; ++sample)
            buffer.setSample (channel, sample, std::sin ((float) sample * 0.05f + (float) channel));

    const auto original = buffer;
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 512; ++sample)
            ASSERT_EQ (buffer.getSample (channel, sample), original.getSample (channel, sample));

    instance->releaseResources();
}

TEST_F (Vst3HostTest, OpensThePanelAtItsDesignSize)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 487);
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

        for (const auto& value : dualMonoProject)
            set (*source, value);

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

