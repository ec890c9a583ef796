/*
 * Hosts the built VST3 bundle through JUCE's VST3PluginFormat and checks what the VST2 host test
 * checks: the scanned description, the 20 expected parameters plus the wrapper's bypass, state
 * carried between two instances, and unchanged audio. SetUp scans the module and requires exactly
 * one description. Each test then creates the instances it needs at 48 kHz with 512-sample blocks.
 */
#include "ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Loads the built VST3 plug-in through JUCE's VST3 hosting, as a DAW on Windows would. JUCE
// opens it as the module inside its bundle, Contents/x86_64-win.
class Vst3HostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test dereferences descriptions[0], so the scan must yield exactly one entry.
        format.findAllTypesForFile (descriptions, ZVX_VST3_MODULE);
        ASSERT_EQ (descriptions.size(), 1) << ZVX_VST3_MODULE;
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        // EXPECT rather than ASSERT because this helper returns a value; callers check the pointer
        // again with their own ASSERT_NE.
        auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
} // namespace

TEST_F (Vst3HostedPluginTest, DescribesItselfAsTheRemoteControlEffect)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Zentravoxv2");
    EXPECT_EQ (description.manufacturerName, "Ravolt");
    EXPECT_EQ (description.version, "2.6.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Vst3HostedPluginTest, ListsTheTwentyParametersInOrder)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // At least 20, because the wrapper may append parameters; the loop below allows only the
    // bypass parameter beyond index 19.
    ASSERT_GE (parameters.size(), 20);

    for (int index = 0; index < 20; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);
        // getName is given up to 100 characters, so the expected names are compared untruncated.
        EXPECT_EQ (parameters[index]->getName (100), expected.name);
        EXPECT_EQ (parameters[index]->isAutomatable(), expected.automatable);
    }

    // The VST3 wrapper adds its own bypass switch, and nothing else.
    for (int index = 20; index < parameters.size(); ++index)
        EXPECT_EQ (parameters[index], instance->getBypassParameter());
}

TEST_F (Vst3HostedPluginTest, StateSavedByTheHostIsRestored)
{
    juce::MemoryBlock state;
    {
        // The source lives in its own scope and is destroyed before the target is created, so only
        // the serialised state passes between them.
        auto source = createInstance();
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (48000.0, 512);
        source->getParameters()[0]->setValueNotifyingHost (0.5f);  // Attack
        source->getParameters()[19]->setValueNotifyingHost (1.0f); // Display Brightness
        source->getStateInformation (state);
        source->releaseResources();
    }

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());

    // The restored values get a 1e-4 tolerance, and parameter 1, never set, must still read
    // exactly 0.
    EXPECT_NEAR (target->getParameters()[0]->getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (target->getParameters()[19]->getValue(), 1.0f, 1.0e-4f);
    EXPECT_EQ (target->getParameters()[1]->getValue(), 0.0f);
}

TEST_F (Vst3HostedPluginTest, AudioPassesThroughUnchanged)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    constexpr int blockSize = 256;
    instance->prepareToPlay (48000.0, blockSize);

    // processBlock works in place on one buffer, so it must be as wide as the larger of the input
    // and output counts; extra channels stay cleared and only the first two are compared.
    const auto numChannels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    ASSERT_GE (numChannels, 2);
    juce::AudioBuffer<float> input (numChannels, blockSize);
    input.clear();

    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < blockSize; ++sample)
            input.setSample (channel, sample, std::sin ((float) sample * 0.05f + (float) channel));

    // buffer is a copy that gets processed in place, keeping input intact for the comparison.
    juce::AudioBuffer<float> buffer (input);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < blockSize; ++sample)
            ASSERT_EQ (buffer.getSample (channel, sample), input.getSample (channel, sample)) << channel << " " << sample;

    instance->releaseResources();
}
