#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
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
