// The component state as the VST3 wrapper reads it, before the plug-in sees its own part:
// a section size that claims more than the state holds is refused, whether or not the
// processor has a host bypass parameter of its own (JUCE reads its section only when it has
// none, as the probe plug-in).
#include "Vst3HostTest.h"

#include "HostileInputs.h"

namespace
{
void setComponentState (juce::AudioPluginInstance& instance, const std::vector<char>& componentState)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (componentState.data(), componentState.size()).toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (hostState, state);

    instance.setStateInformation (state.getData(), (int)state.getSize());
}
} // namespace

TEST_F (Vst3HostTest, StatesWhoseWrapperSectionLiesAboutItsSizeAreRefused)
{
    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    auto* attack = target->getParameters()[0];

    for (const auto& framed : vst3FramedStates())
    {
        SCOPED_TRACE (framed.name);
        attack->setValueNotifyingHost (0.25f);

        setComponentState (*target, framed.blob);

        EXPECT_NEAR (attack->getValue(), framed.taken ? 100.0f / 255.0f : 0.25f, 1.0e-4f);
    }
}

TEST_F (Vst3HostTest, APluginWithoutItsOwnBypassSurvivesStatesThatLieAboutTheirSection)
{
    juce::OwnedArray<juce::PluginDescription> probe;
    const auto bundle
        = juce::File (ZVX_VST3_PROBE_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (probe, bundle.getFullPathName());
    ASSERT_EQ (probe.size(), 1) << bundle.getFullPathName();

    juce::String error;
    auto instance = format.createInstanceFromDescription (*probe[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_EQ (instance->getBypassParameter()->getName (100), "Bypass");

    for (const auto& framed : vst3FramedStates())
    {
        SCOPED_TRACE (framed.name);
        setComponentState (*instance, framed.blob);
        EXPECT_FALSE (instance->getBypassParameter()->getValue() >= 0.5f);
    }
}
