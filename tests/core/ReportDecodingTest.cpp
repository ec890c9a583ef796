/*
 * Feeds device reports, JSON text from a unit, to handleDeviceJson and checks what reaches the
 * parameters, the per-knob manual override flags and the meter properties. A table of report
 * shapes, each with an optional setup, lists the values, flags, PLUGIN_INIT state and meter values
 * expected afterwards. Further tests cover reports refused whole, reports for another address,
 * repeated reports, and the replay of the stored report when PLUGIN_INIT is set. A report counts
 * only when it is passed with the address held in the state's DEVICE_IP.
 */
#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Receives the first value of a comp array with two or more values; for example, [12,34] puts 12
// here.
const juce::Identifier compRight { "COMP_R" };

float valueOf (RVL::PluginProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void setValue (RVL::PluginProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Finds the parameter's tree child by its id and reads that child's MANUAL_OVERRIDE child. nullopt
// means no flag child exists, as for knobs that a report never reached.
std::optional<bool> overrideFlagOf (RVL::PluginProcessor& processor, const char* id)
{
    const auto flag = processor.apvts.state.getChildWithProperty ("id", id).getChildWithName (Ids::MANUAL_OVERRIDE);

    if (! flag.isValid())
        return std::nullopt;

    return (bool) flag[Ids::MANUAL_OVERRIDE];
}

// One report shape with its expected outcome. An empty var for a meter property means that
// property must stay unset.
struct ReportCase
{
    const char* name;
    std::function<void (RVL::PluginProcessor&)> setUp;
    const char* report;
    std::vector<std::pair<const char*, float>> values;
    std::vector<std::pair<const char*, std::optional<bool>>> flags;
    // PLUGIN_INIT stays true when the report stops early or carries no usable knob list.
    bool pluginInitAfter;
    juce::var comp;
    juce::var compR;
};

// Setup for the cases that start from a fresh processor's defaults.
const auto noSetUp = [] (RVL::PluginProcessor&) {};

// Reports of every shape the decoder has to cope with, from the unit's own to hostile ones.
const std::vector<ReportCase> reportCases {
    { "two knobs, second overridden", noSetUp, R"({"knobs":[[100,0,0,0,0],[50,0,0,0,1]]}")",
      { { "0", 100.0f }, { "1", 50.0f } }, { { "0", false }, { "1", true } }, false, {}, {} },
    { "a drag on the surface lets only overridden knobs move",
      [] (RVL::PluginProcessor& p) { p.apvts.state.setProperty (Ids::MOUSE_DRAG, true, nullptr); },
      R"({"knobs":[[100,0,0,0,0],[50,0,0,0,1]]})", { { "0", 0.0f }, { "1", 50.0f } }, { { "0", false }, { "1", true } }, false, {}, {} },
    { "an element that is a number ends the report there", noSetUp,
      R"({"knobs":[[10,0,0,0,0],[20,0,0,0,true],5,[30,0,0,0,0]],"comp":[1,2]})",
      { { "0", 10.0f }, { "1", 20.0f }, { "2", 0.0f } }, { { "1", true }, { "2", std::nullopt } }, true, {}, {} },
    { "an element too short for its flag ends the report there", noSetUp,
      R"({"knobs":[[10,0,0,0,0],[20,0,0]],"comp":[1,2]})",
      { { "0", 10.0f }, { "1", 0.0f } }, { { "0", false }, { "1", std::nullopt } }, true, {}, {} },
    { "an empty knobs array", noSetUp, R"({"knobs":[]})", {}, { { "0", std::nullopt } }, true, {}, {} },
    { "knobs that are no array leave the meters in force", noSetUp, R"({"knobs":7,"comp":[3,4]})", {}, {}, true, 4, 3 },
    { "Mode with Dual Mono on loses its offset",
      [] (RVL::PluginProcessor& p) { setValue (p, "22", 1.0f); },
      R"({"knobs":[[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[1,0,0,0,0],[8,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[15,0,0,0,0]]})",
      { { "10", 3.0f }, { "22", 1.0f } }, { { "10", false }, { "9", std::nullopt } }, false, {}, {} },
    { "Mode with Dual Mono off is clamped",
      noSetUp,
      R"({"knobs":[[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[8,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[15,0,0,0,0]]})",
      { { "10", 10.0f }, { "6", 0.0f } }, {}, false, {}, {} },
    { "Meter Image one above the host's value",
      [] (RVL::PluginProcessor& p) { setValue (p, "6", 5.0f); },
      R"({"knobs":[[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[1,0,0,0,0]]})",
      { { "6", 0.0f } }, {}, false, {}, {} },
    { "Autogain reported as 255 is simply on", noSetUp,
      R"({"knobs":[[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[255,0,0,0,0]]})", { { "5", 1.0f } }, {}, false, {}, {} },
    { "infinite numbers are not applied, others beyond the range are clamped",
      [] (RVL::PluginProcessor& p) { setValue (p, "0", 50.0f); setValue (p, "1", 50.0f); setValue (p, "2", 50.0f); },
      R"({"knobs":[[1e999,0,0,0,0],[-1e999,0,0,0,1],[-5,0,0,0,0],[1e300,0,0,0,0]]})",
      { { "0", 50.0f }, { "1", 50.0f }, { "2", 0.0f }, { "3", 255.0f } }, { { "1", true } }, false, {}, {} },
    { "strings in single quotes, brackets inside them", noSetUp, R"({"knobs":[[7,'[[x',"]]",'\'',1]],"comp":'[['})",
      { { "0", 7.0f } }, { { "0", true } }, false, {}, {} },
    { "an infinite meter value is not applied", noSetUp, R"({"comp":[1e999,5]})", {}, {}, true, 5, {} },
    { "values that are no numbers",
      [] (RVL::PluginProcessor& p) { setValue (p, "0", 50.0f); setValue (p, "1", 50.0f); setValue (p, "2", 50.0f); },
      // An object as the flag reads as true, as juce::var has it.
      R"({"knobs":[["nan",0,0,0,0],["abc",0,0,0,"1"],[[1],{},0,0,{}]]})",
      { { "0", 50.0f }, { "1", 0.0f }, { "2", 0.0f } }, { { "1", true }, { "2", true } }, false, {}, {} },
    { "more elements than knobs", noSetUp,
      R"({"knobs":[[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,1],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,1],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,1],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[1,0,0,0,0],[9,0,0,0,1],[9,0,0,0,1]]})",
      { { "21", 1.0f }, { "14", 1.0f } }, { { "4", std::nullopt }, { "13", std::nullopt }, { "22", false } }, false, {}, {} },
    { "two meter values", noSetUp, R"({"comp":[12,34]})", {}, {}, true, 34, 12 },
    { "one meter value", noSetUp, R"({"comp":[7]})", {}, {}, true, 7, {} },
    { "a plain meter number", noSetUp, R"({"comp":5})", {}, {}, true, 5, {} },
    { "a meter number with a fraction", noSetUp, R"({"comp":5.5})", {}, {}, true, {}, {} },
    { "an empty meter array", noSetUp, R"({"comp":[]})", {}, {}, true, {}, {} },
    { "meter values of other types", noSetUp, R"({"comp":"12"})", {}, {}, true, {}, {} },
    { "numbers written as strings are read within bounds",
        [] (RVL::PluginProcessor& p)
        {
            // The start values of 50 show which report values are refused. The text 1E9999999999
            // leaves parameter 0 at 50, "20" is read as 20, and the meter strings give -7 for COMP
            // and INT_MAX for COMP_R.
            setValue (p, "0", 50.0f);
            setValue (p, "1", 50.0f);
        },
        R"({"knobs":[["1E9999999999",0,0,0,"99999999999999999999"],["20",0,0,0,"0"]],"comp":["99999999999999999999","-7"]})",
        { { "0", 50.0f }, { "1", 20.0f } }, { { "0", true }, { "1", false } }, false, -7, INT_MAX },
    { "huge meter values saturate", noSetUp, R"({"comp":[1e300,-1e300,5]})", {}, {}, true, INT_MIN, INT_MAX },
    { "the comp text as the receiver stores it", noSetUp, R"({comp":[5]})", {}, {}, true, {}, {} },
    { "broken JSON", noSetUp, R"({"knobs":[[1,0,0,0,0])", { { "0", 0.0f } }, {}, true, {}, {} },
    { "an array instead of an object", noSetUp, R"([[1,0,0,0,0]])", { { "0", 0.0f } }, {}, true, {}, {} },
    { "a bare text", noSetUp, R"("knobs")", {}, {}, true, {}, {} },
};

// In the Mode cases, a report of 15 becomes 3 with Dual Mono on, losing an offset of 12, and is
// clamped to 10 with Dual Mono off. A 255 for parameter 5 reads as 1, and a finite -5 or 1e300
// clamps to 0 or 255.
TEST (ReportDecodingTest, AppliesEachReportShapeAsFarAsItCanBeTrusted)
{
    // A report that breaks off mid-list keeps what was applied before the bad element, but leaves
    // PLUGIN_INIT set and the meters untouched. With a bare 5 as the third element, parameters 0
    // and 1 get 10 and 20, while 2 stays 0 with no flag.
    for (const auto& report : reportCases)
    {
        SCOPED_TRACE (report.name);
        RVL::PluginProcessor processor;
        report.setUp (processor);

        // Passing the address the state holds makes the report count as coming from the current
        // unit.
        processor.handleDeviceJson (report.report, processor.apvts.state[Ids::DEVICE_IP].toString());

        for (const auto& [id, value] : report.values)
            EXPECT_NEAR (valueOf (processor, id), value, 0.001f) << id;

        for (const auto& [id, flag] : report.flags)
            EXPECT_EQ (overrideFlagOf (processor, id), flag) << id;

        const auto& state = processor.apvts.state;
        EXPECT_EQ ((bool) state[Ids::PLUGIN_INIT], report.pluginInitAfter);
        // COMP takes the second value of a comp array, or the only one, so [1e300,-1e300,5]
        // saturates it to INT_MIN. A fraction, a string, an empty array or an infinite value sets
        // nothing.
        EXPECT_EQ (state[Ids::COMP], report.comp);
        EXPECT_EQ (state[compRight], report.compR);
    }
}

// Reports built to break the parser: each is refused whole, and nothing of it is applied.
TEST (ReportDecodingTest, ReportsBeyondTheParsersBoundsApplyNothing)
{
    // Each report puts a valid knob and a comp value ahead of the part that breaks the parser, so
    // anything applied would show in parameter 0 or in COMP.
    const std::pair<const char*, std::string> reports[] = {
        { "nesting hidden behind a single-quoted quote",
          R"({"knobs":[[1,0,0,0,0]], "comp":'"',"x":)" + std::string (60000, '[') },
        { "nesting hidden behind an escaped quote",
          R"({"knobs":[[1,0,0,0,0]], "comp":"\"","x":)" + std::string (60000, '[') },
        { "an integer too long for 64 bits", R"({"knobs":[[18446744073709551717,0,0,0,0]],"comp":3})" },
        { "an exponent too long for 32 bits", R"({"knobs":[[1e4294967297,0,0,0,0]],"comp":3})" },
        { "an escape that is no character", R"({"knobs":[[1,0,0,0,0]],"comp":3,"x":"\ud800"})" },
        { "no end", R"({"knobs":[[1,0,0,0,0]],"comp":3)" },
    };

    for (const auto& [name, report] : reports)
    {
        SCOPED_TRACE (name);
        RVL::PluginProcessor processor;

        processor.handleDeviceJson (report, processor.apvts.state[Ids::DEVICE_IP].toString());

        // A refused report leaves the defaults: parameter 0 at 0, no override child, PLUGIN_INIT
        // still set and no COMP property.
        EXPECT_EQ (valueOf (processor, "0"), 0.0f);
        EXPECT_EQ (overrideFlagOf (processor, "0"), std::nullopt);
        EXPECT_TRUE ((bool) processor.apvts.state[Ids::PLUGIN_INIT]);
        EXPECT_FALSE (processor.apvts.state.hasProperty (Ids::COMP));
    }
}

TEST (ReportDecodingTest, AReportForAnotherAddressIsIgnored)
{
    RVL::PluginProcessor processor;
    // The address differs from the state's DEVICE_IP, so even a flagged knob and a meter value are
    // dropped.
    processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,1]],"comp":3})", "10.1.2.3");

    EXPECT_EQ (valueOf (processor, "0"), 0.0f);
    EXPECT_EQ (overrideFlagOf (processor, "0"), std::nullopt);
    EXPECT_TRUE ((bool) processor.apvts.state[Ids::PLUGIN_INIT]);
    EXPECT_FALSE (processor.apvts.state.hasProperty (Ids::COMP));
}

// Counts the parameter change callbacks the processor sends toward the host.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count = 0;
};

// Counts the children added and the properties changed in the tree it listens to.
struct ChildEvents : juce::ValueTree::Listener
{
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++added; }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changed; }

    int added = 0, changed = 0;
};

TEST (ReportDecodingTest, ARepeatedReportChangesNothingAndAFlagKeepsItsOneChild)
{
    RVL::PluginProcessor processor;
    const auto address = processor.apvts.state[Ids::DEVICE_IP].toString();
    // The first report applies the values; only the second, identical report is watched.
    processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0],[50,0,0,0,1]]})", address);

    HostNotifications notifications;
    processor.addListener (&notifications);
    processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0],[50,0,0,0,1]]})", address);
    EXPECT_EQ (notifications.count, 0);
    processor.removeListener (&notifications);

    // After the flag flips from 1 to 0, this child must still have one child and see exactly one
    // property change. The flag is therefore updated in place, not replaced by a new child.
    auto release = processor.apvts.state.getChildWithProperty ("id", "1");
    ChildEvents events;
    release.addListener (&events);
    processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0],[50,0,0,0,0]]})", address);
    release.removeListener (&events);

    EXPECT_EQ (release.getNumChildren(), 1);
    EXPECT_EQ (overrideFlagOf (processor, "1"), false);
    EXPECT_EQ (events.added, 0);
    EXPECT_EQ (events.changed, 1);
}

TEST (ReportDecodingTest, SettingPluginInitReplaysTheLastKnobReport)
{
    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;
    // Storing a report in this property applies it at once, which sets parameter 0 to 42 and
    // clears PLUGIN_INIT.
    state.setProperty (Ids::UDP_JSON_DATA_KNOBS, R"({"knobs":[[42,0,0,0,0]]}")", nullptr);
    ASSERT_EQ (valueOf (processor, "0"), 42.0f);
    ASSERT_FALSE ((bool) state[Ids::PLUGIN_INIT]);

    setValue (processor, "0", 7.0f);
    // Setting PLUGIN_INIT to true replays the stored report, which overwrites the 7 with 42, and
    // then clears the flag again.
    state.setProperty (Ids::PLUGIN_INIT, true, nullptr);

    EXPECT_EQ (valueOf (processor, "0"), 42.0f);
    EXPECT_FALSE ((bool) state[Ids::PLUGIN_INIT]);
}

TEST (ReportDecodingTest, DeeplyNestedTextIsNotParsed)
{
    RVL::PluginProcessor processor;
    const auto address = processor.apvts.state[Ids::DEVICE_IP].toString();

    // Both 200000 opening brackets and an object nested 100 deep are refused whole, so the second
    // report's COMP of 5 is not applied.
    processor.handleDeviceJson (juce::String::repeatedString ("[", 200000), address);
    processor.handleDeviceJson (R"({"comp":5,"x":)" + juce::String::repeatedString ("{\"a\":", 100) + "1" + juce::String::repeatedString ("}", 101), address);
    EXPECT_FALSE (processor.apvts.state.hasProperty (Ids::COMP));

    // Brackets inside texts do not count.
    processor.handleDeviceJson (R"({"comp":6,"x":")" + juce::String::repeatedString ("[", 100) + R"("})", address);
    EXPECT_EQ (processor.apvts.state[Ids::COMP], juce::var (6));
}
TEST (ReportDecodingTest, AfterAPresetReplacedTheTreeTheReplayFollowsTheNewTree)
{
    RVL::PluginProcessor processor;
    // The report exists only in the copy, so a replay that read the old tree would leave parameter
    // 0 at 0.
    auto copy = processor.apvts.state.createCopy();
    copy.setProperty (Ids::UDP_JSON_DATA_KNOBS, R"({"knobs":[[42,0,0,0,0]]}")", nullptr);
    processor.apvts.replaceState (copy);

    auto& state = processor.apvts.state;
    // Setting false first makes the following true a real change, because a ValueTree sends no
    // notification when a property is set to the value it already has.
    state.setProperty (Ids::PLUGIN_INIT, false, nullptr);
    state.setProperty (Ids::PLUGIN_INIT, true, nullptr);

    EXPECT_EQ (valueOf (processor, "0"), 42.0f);
    EXPECT_FALSE ((bool) state[Ids::PLUGIN_INIT]);
}
} // namespace
