// The window of a plug-in that a VST3 or VST2 host keeps inactive: it shows what the unit
// reports, though the parameters wait for the host's activation.

#include "EditorFixture.h"

#include "support/MessagePump.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

namespace
{
// Makes the next processor as JUCE's VST3 wrapper makes it. A base of the fixture, so it acts
// before the fixture makes its processor.
struct InsideTheVst3Wrapper
{
    InsideTheVst3Wrapper() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
};

// What the host's wrapper hears of the processor's parameters: their indices, in order.
struct HeardByHost : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { heard.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<int> heard;
};

// A host keeps the plug-in inactive before it first prepares it and after it released it.
struct Inactivity
{
    const char* name;
    bool preparedBefore, dualMono;
};

void PrintTo (const Inactivity& inactivity, std::ostream* out)
{
    *out << inactivity.name;
}

class InactiveWindowTest : private InsideTheVst3Wrapper,
                           public EditorFixture,
                           public ::testing::WithParamInterface<Inactivity>
{
protected:
    InactiveWindowTest() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }

    ~InactiveWindowTest() override { processor.removeListener (&host); }

    // A report of the unit that shows these knobs (knob index, value in the unit's scale)
    // and says nothing of the others.
    static juce::String reportOf (const std::map<int, int>& knobs)
    {
        juce::StringArray elements;

        for (int knobIndex = 0; knobIndex <= 22; ++knobIndex)
        {
            const auto found = knobs.find (knobIndex);
            elements.add ("[" + (found != knobs.end() ? juce::String (found->second) : juce::String ("\"-\"")) + ",0,0,0,0]");
        }

        return R"({"knobs":[)" + elements.joinIntoString (",") + "]}";
    }

    juce::Slider& knob (const juce::String& id)
    {
        for (int row = 0; row < processor.knobInfos.size(); ++row)
            if (processor.knobInfos[row]->parameterID.getParamID() == id)
                return surface().knobs[row]->slider;

        throw std::logic_error ("no knob for parameter " + id.toStdString());
    }

    juce::Button& button (const juce::String& id)
    {
        for (int row = 0; row < processor.buttonInfos.size(); ++row)
            if (processor.buttonInfos[row]->parameterID.getParamID() == id)
                return *surface().buttons[row];

        throw std::logic_error ("no switch for parameter " + id.toStdString());
    }

    float parameterValue (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    long timesHeard (const juce::String& id)
    {
        const auto index = processor.apvts.getParameter (id)->getParameterIndex();
        return std::count (host.heard.begin(), host.heard.end(), index);
    }

    HeardByHost host;
};
} // namespace

// Before the host first prepares the plug-in and after it released it, the unit's knobs,
// switches and Mode show in the window without setting the parameters or telling the host,
// and the user's turn of a knob still sets its parameter. Once the host has activated the
// plug-in, the unit's next report sets the parameters, and the window shows them.
TEST_P (InactiveWindowTest, TheWindowShowsTheUnitsValuesWhileTheHostKeepsThePluginInactive)
{
    constexpr int attack = 100, release = 77, mode = 7, modeOffset = 12;
    const auto dualMono = GetParam().dualMono;

    setParameter ("22", dualMono ? 1.0f : 0.0f);
    setReady();
    state().setProperty (Ids::PLUGIN_INIT, false, nullptr);

    if (GetParam().preparedBefore)
    {
        processor.prepareToPlay (48000.0, 256);
        processor.releaseResources();
    }

    openEditor();
    ASSERT_NEAR (knob ("0").getValue(), 0.0, 1.0e-3);
    processor.addListener (&host);

    const auto report = reportOf ({ { 0, attack }, { 1, release }, { 5, 1 }, { 10, dualMono ? mode + modeOffset : mode }, { 22, dualMono ? 1 : 0 } });
    processor.handleDeviceJson (report, unitAddress);

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (knob ("0").getValue() - attack) < 1.0e-3; }, 10000)) << knob ("0").getValue();
    EXPECT_NEAR (knob ("1").getValue(), release, 1.0e-3);
    EXPECT_NEAR (knob ("10").getValue(), mode, 1.0e-3);
    EXPECT_TRUE (button ("5").getToggleState());
    EXPECT_EQ (surface().statusStrip1->getText(), ZVXEditor::modeNames[mode]);

    EXPECT_EQ (parameterValue ("0"), 0.0f);
    EXPECT_EQ (parameterValue ("5"), 0.0f);
    EXPECT_EQ (parameterValue ("10"), 0.0f);
    EXPECT_TRUE (host.heard.empty());

    // The user turns Release from where the window shows it.
    knob ("1").setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (parameterValue ("1"), 50.0f);
    EXPECT_NEAR (knob ("1").getValue(), 50.0, 1.0e-3);
    EXPECT_EQ (timesHeard ("1"), 1);

    processor.prepareToPlay (48000.0, 256);
    processor.handleDeviceJson (report, unitAddress);

    EXPECT_TRUE (pumpUntil ([&] { return parameterValue ("0") == (float) attack && parameterValue ("10") == (float) mode && parameterValue ("5") == 1.0f; }, 10000))
        << parameterValue ("0") << " " << parameterValue ("10") << " " << parameterValue ("5");
    EXPECT_EQ (timesHeard ("0"), 1);
    EXPECT_EQ (timesHeard ("10"), 1);
    EXPECT_EQ (timesHeard ("5"), 1);
    EXPECT_NEAR (knob ("0").getValue(), attack, 1.0e-3);
    EXPECT_NEAR (knob ("10").getValue(), mode, 1.0e-3);
    EXPECT_TRUE (button ("5").getToggleState());
    EXPECT_EQ (surface().statusStrip1->getText(), ZVXEditor::modeNames[mode]);
}

INSTANTIATE_TEST_SUITE_P (Hosts, InactiveWindowTest,
                          ::testing::Values (Inactivity { "NotYetPrepared", false, false },
                                             Inactivity { "PreparedThenReleased", true, false },
                                             Inactivity { "NotYetPreparedInDualMono", false, true }),
                          [] (const ::testing::TestParamInfo<Inactivity>& info) { return std::string (info.param.name); });
