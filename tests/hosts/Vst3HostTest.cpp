// The VST3 host tests that need no network; they run on Linux and, in the Windows host,
// under wine.
#include "Vst3HostTest.h"

#include "HostileInputs.h"

#include <cmath>

// The description comes from the single type that SetUp found in the bundle. It is the plug-in as
// scanned, before any instance exists.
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

    // The entries are in the plug-in's parameter index order, which is not the order of the text
    // IDs. Each ID is compared through vst3ParameterId, the 31-bit hash a VST3 host sees, so "0"
    // must come back as the hash of "0", not as 0.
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
    // At least 20, because the wrapper may append its bypass switch after the plug-in's own
    // parameters.
    ASSERT_GE (parameters.size(), 20);

    for (int index = 0; index < 20; ++index)
    {
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected[index].id);
        EXPECT_EQ (parameter->getParameterID(), vst3ParameterId (expected[index].id));
        // A length limit of 100 makes sure the full name is compared, not a shortened one.
        EXPECT_EQ (parameter->getName (100), expected[index].name);
        EXPECT_EQ (parameter->isAutomatable(), expected[index].automatable);
    }

    // The VST3 wrapper adds its own host bypass switch and nothing else.
    for (int index = 20; index < parameters.size(); ++index)
        EXPECT_EQ (parameters[index], instance->getBypassParameter());
}

TEST_F (Vst3HostTest, StateSavedByTheHostIsRestored)
{
    // The source lives in its own scope, so it is destroyed before the target loads. The values
    // can then reach the target only through the state blob.
    juce::MemoryBlock state;
    {
        auto source = createInstance();
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (48000.0, 512);
        // Index 0 is Attack and index 19 is Display Brightness in the table above. Display
        // Brightness is not automatable, so this also checks that such parameters travel in the
        // state.
        source->getParameters()[0]->setValueNotifyingHost (0.5f);  // Attack
        source->getParameters()[19]->setValueNotifyingHost (1.0f); // Display Brightness
        source->getStateInformation (state);
    }

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());

    // The tolerance absorbs float rounding as the values pass through the state.
    EXPECT_NEAR (target->getParameters()[0]->getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (target->getParameters()[19]->getValue(), 1.0f, 1.0e-4f);
}

// The plug-in's own state travels as the component state inside the host's document.
TEST_F (Vst3HostTest, HostileStatesAreReadSafely)
{
    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    auto* attack = target->getParameters()[0];
    // Attack starts at 0.25, so a blob the plug-in refuses shows as that value left in place.
    attack->setValueNotifyingHost (0.25f);

    for (const auto& hostile : hostileStates())
    {
        SCOPED_TRACE (hostile.name);
        // Wraps each raw blob the way the VST3 host stores state: the component state in base64
        // inside an IComponent element within VST3PluginState. This is then turned into JUCE's
        // binary XML so that setStateInformation passes it to the plug-in.
        juce::XmlElement hostState ("VST3PluginState");
        hostState.createNewChildElement ("IComponent")
            ->addTextElement (juce::MemoryBlock (hostile.blob.data(), hostile.blob.size()).toBase64Encoding());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (hostState, state);

        target->setStateInformation (state.getData(), (int) state.getSize());

        // Blobs marked taken must set Attack to 100/255. All others must leave it at 0.25.
        EXPECT_NEAR (attack->getValue(), hostile.taken ? 100.0f / 255.0f : 0.25f, 1.0e-4f);
    }
}

TEST_F (Vst3HostTest, AudioPassesThroughUnchanged)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    // The sine of each channel is offset by one radian, so the channels differ and a swapped or
    // mixed channel would show.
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

    // The unique_ptr owns the editor and is declared after instance, so the editor is destroyed
    // before its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 487);
}
