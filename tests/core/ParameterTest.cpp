/*
 * Checks that the plug-in processor shows its parameters to the host exactly as a fixed table
 * describes, and that its knob and button tables match the panel layout. Google Test builds a new
 * fixture, and so a fresh processor, for each test. The tests read the host parameter list, the
 * apvts and the knobInfos and buttonInfos arrays directly. Only the linear-range test changes a
 * value. The row order of the expected table is the host's order, so moving a parameter fails the
 * first test even when its ID stays the same.
 */
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One host-visible parameter: every range is expected to start at zero, so only its end is listed,
// and the default is in plain units, not normalised.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float maximum;
    float defaultValue;
    // False only for the last two rows, Meter Image and Display Brightness.
    bool automatable;
};

// The host's view: order, IDs, names, ranges, defaults and automation flags.
constexpr ExpectedParameter expectedParameters[] = {
    { "0", "Attack", 255, 0, true },       { "1", "Release", 255, 0, true },
    { "2", "Input", 255, 0, true },        { "3", "Output", 255, 0, true },
    { "8", "Threshold", 255, 0, true },    { "10", "Mode", 10, 0, true },
    { "11", "ScFilter", 255, 0, true },    { "12", "Mix", 255, 0, true },
    { "17", "Input2", 255, 0, true },      { "15", "Attack2", 255, 0, true },
    { "18", "Output2", 255, 0, true },     { "19", "Threshold2", 255, 0, true },
    { "16", "Release2", 255, 0, true },    { "20", "ScFilter2", 255, 0, true },
    { "21", "Mix2", 255, 0, true },        { "14", "Bypass", 1, 0, true },
    { "5", "Autogain", 1, 0, true },       { "22", "Dual Mono", 1, 0, true },
    { "6", "Meter Image", 20, 0, false },  { "7", "Display Brightness", 15, 8, false },
};

// Holds only a processor, so each TEST_F starts from a newly constructed one with default values.
class ParameterTest : public ::testing::Test
{
protected:
    RVL::PluginProcessor processor;
};
} // namespace

TEST_F (ParameterTest, HostListsTheTwentyParametersInOrder)
{
    const auto& parameters = processor.getParameters();
    // An ASSERT, not an EXPECT, because the loop indexes expectedParameters by the processor's
    // count, and a longer parameter list would read past the table.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        // Tags every failure in this iteration with the parameter ID, so a wrong row can be found
        // without counting indices.
        SCOPED_TRACE (expected.id);

        // getParameters hands out base-class pointers, and the ID and range checks need
        // RangedAudioParameter. A null result means a parameter of another kind, and ASSERT_NE
        // then ends the whole test.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // The length limit of 100 is larger than any name in the table, so no name is cut short
        // before the comparison.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->isAutomatable(), expected.automatable);
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), "");

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, 0.0f);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        // getValue is normalised, and convertFrom0to1 maps it back. For example, Display
        // Brightness defaults to 8 on 0..15, which is stored as about 0.533 and converts back to
        // 8. Checking both the current value and the default shows that a new processor starts at
        // its defaults.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
    }
}

TEST_F (ParameterTest, TheUnitIndicesWithoutAControlHaveNoParameter)
{
    // The used IDs skip 4, 9 and 13. The apvts must return null for each of them, and the streamed
    // id names the one that fails.
    for (const auto* id : { "4", "9", "13" })
        EXPECT_EQ (processor.apvts.getParameter (id), nullptr) << id;
}

TEST_F (ParameterTest, KnobsAreLinearWithHundredthSteps)
{
    auto* mode = processor.apvts.getParameter ("10");
    // On Mode's linear 0..10 range, 0.5 maps to exactly 5. Any skew would move it away from 5.
    mode->setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (mode->convertFrom0to1 (mode->getValue()), 5.0f);

    auto* attack = processor.apvts.getParameter ("0");
    EXPECT_FLOAT_EQ (attack->getNormalisableRange().interval, 0.01f);
    EXPECT_FLOAT_EQ (attack->getNormalisableRange().skew, 1.0f);
    // With an interval of 0.01, the round trip of 100.004 snaps to the nearest hundredth, 100.00.
    EXPECT_FLOAT_EQ (attack->convertFrom0to1 (attack->convertTo0to1 (100.004f)), 100.0f);
}

TEST_F (ParameterTest, ControlTablesDescribeThePanel)
{
    // One expected knob with its top-left corner. Every knob shares the size 128 by 113, so the
    // size is checked as a constant.
    struct Row
    {
        const char* id;
        const char* name;
        float maximum;
        int x, y;
    };

    constexpr Row knobs[] = {
        { "0", "Attack", 255, 424, 94 },      { "1", "Release", 255, 424, 326 },
        { "2", "Input", 255, 190, 127 },      { "3", "Output", 255, 1282, 127 },
        { "8", "Threshold", 255, 190, 293 },  { "10", "Mode", 10, 1048, 94 },
        { "11", "ScFilter", 255, 1048, 327 }, { "12", "Mix", 255, 1282, 293 },
        { "17", "Input2", 255, 190, 564 },    { "15", "Attack2", 255, 424, 531 },
        { "18", "Output2", 255, 1282, 564 },  { "19", "Threshold2", 255, 190, 730 },
        { "16", "Release2", 255, 424, 763 },  { "20", "ScFilter2", 255, 1048, 764 },
        { "21", "Mix2", 255, 1282, 730 },
    };

    // Asserted for the same reason as the parameter count: the loop indexes knobs by the size of
    // knobInfos.
    ASSERT_EQ (processor.knobInfos.size(), (int) std::size (knobs));

    for (int row = 0; row < processor.knobInfos.size(); ++row)
    {
        const auto& knob = *processor.knobInfos[row];
        SCOPED_TRACE (knobs[row].id);
        EXPECT_EQ (knob.parameterID.getParamID(), knobs[row].id);
        EXPECT_EQ (knob.parameterID.getVersionHint(), 1);
        EXPECT_EQ (knob.name, knobs[row].name);
        EXPECT_FLOAT_EQ (knob.minValue, 0.0f);
        EXPECT_FLOAT_EQ (knob.maxValue, knobs[row].maximum);
        EXPECT_FLOAT_EQ (knob.defaultValue, 0.0f);
        // Comparing whole rectangles reports all four numbers in a single failure message.
        EXPECT_EQ (juce::Rectangle<int> (knob.x, knob.y, knob.width, knob.height),
                   juce::Rectangle<int> (knobs[row].x, knobs[row].y, 128, 113));
    }

    // Parallel arrays indexed by row. Bypass is 60 by 60, while Autogain and Dual Mono are 80 by
    // 80.
    const juce::Rectangle<int> buttonBounds[] = { { 643, 385, 60, 60 }, { 1510, 223, 80, 80 }, { 9, 223, 80, 80 } };
    const char* buttonIds[] = { "14", "5", "22" };
    const char* buttonNames[] = { "Bypass", "Autogain", "Dual Mono" };

    // The loop below uses a literal 3, so this check keeps it within buttonInfos.
    ASSERT_EQ (processor.buttonInfos.size(), 3);

    for (int row = 0; row < 3; ++row)
    {
        const auto& button = *processor.buttonInfos[row];
        EXPECT_EQ (button.parameterID.getParamID(), buttonIds[row]);
        EXPECT_EQ (button.name, buttonNames[row]);
        // Every button is expected to start off.
        EXPECT_FALSE (button.defaultValue);
        EXPECT_EQ (juce::Rectangle<int> (button.x, button.y, button.width, button.height), buttonBounds[row]);
    }
}
