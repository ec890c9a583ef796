/*
 * Exercises the preset manager where POSIX features are needed: named pipes from mkfifo, a
 * symbolic link to /dev/zero, a per-process file size limit and a simulated unit reached on the
 * local host. Every test uses the PresetManagerTest fixture, so presets go to a fresh documents
 * folder that TearDown deletes. The tests check that loading something that is no usable preset
 * leaves the state tree alone, and that a failed write keeps the earlier file and leaves nothing
 * behind. They also check that a load sends only changed knobs to the unit, and that the list
 * offers only files that load by their listed name.
 */
#include "PresetManagerFixture.h"

#include "state/StateIdentifiers.h"

#include "../support/KnobRequests.h"
#include "../support/MessagePump.h"
#include "../support/ScopedFileSizeLimit.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <vector>

// The preset tests that need what only POSIX systems offer: named pipes, /dev/zero, a file
// size limit and the simulated unit.

TEST_F (PresetManagerTest, LoadsOfWhatIsNoPresetChangeNothing)
{
    // A preset name and a callback that puts something at that name's .fxb path before the load.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> prepare;
    };

    // Each case must be refused: no file, an empty name, a directory, truncated XML, a wrong or
    // lower-case root, an empty file, a huge attribute, deep nesting, a FIFO (opening it for
    // reading waits for a writer that never comes) and a link to an endless device.
    const Case cases[] = {
        { "Missing", [] (const juce::File&) {} },
        { "", [] (const juce::File&) {} },
        { "Folder", [] (const juce::File& file) { file.createDirectory(); } },
        { "Broken", [] (const juce::File& file) { file.replaceWithText ("<ZENTRA><PARAM id=\"0\" value=\"42\""); } },
        { "Other root",
            [] (const juce::File& file) { file.replaceWithText ("<OTHER><PARAM id=\"0\" value=\"42\"/></OTHER>"); } },
        { "Empty", [] (const juce::File& file) { file.replaceWithText (""); } },
        { "Oversized",
            [] (const juce::File& file)
            {
                // A 2 MiB attribute. Like most cases it still carries PARAM 0 with value 42, so a
                // load that got through would move parameter 0 from 10 to 42 and fail the check
                // below.
                file.replaceWithText ("<ZENTRA padding=\"" + juce::String::repeatedString ("x", 2 * 1024 * 1024)
                    + "\"><PARAM id=\"0\" value=\"42\"/></ZENTRA>");
            } },
        { "Deeply nested",
            [] (const juce::File& file)
            {
                // 50000 nested elements, a depth that a recursive parser would have to descend
                // through.
                file.replaceWithText ("<ZENTRA><PARAM id=\"0\" value=\"42\"/>" + juce::String::repeatedString ("<a>", 50000)
                    + juce::String::repeatedString ("</a>", 50000) + "</ZENTRA>");
            } },
        { "Lower-case root",
            [] (const juce::File& file) { file.replaceWithText ("<zentra><PARAM id=\"0\" value=\"42\"/></zentra>"); } },
        { "Named pipe",
            [] (const juce::File& file) { mkfifo (file.getFullPathName().toRawUTF8(), 0600); } },
        { "Endless device",
            [] (const juce::File& file) { file.getParentDirectory().createDirectory(); juce::File ("/dev/zero").createSymbolicLink (file, true); } },
    };

    setParameter ("0", 10.0f);
    // This save makes Before the current preset name, and every refused load below must keep that
    // name.
    presets().savePreset ("Before");

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        testCase.prepare (folder().getChildFile (juce::String (testCase.name) + ".fxb"));
        // A ValueTree copy shares the same underlying tree, so the == check below fails if the
        // load swaps in a new tree, even one with equal content. createCopy is the deep copy used
        // for the content check.
        const auto treeBefore = state();
        const auto contentBefore = state().createCopy();

        presets().loadPreset (testCase.name);

        EXPECT_EQ (state(), treeBefore) << "the state tree was replaced";
        EXPECT_TRUE (state().isEquivalentTo (contentBefore));
        EXPECT_EQ (presetName(), "Before");
        EXPECT_FLOAT_EQ (parameter ("0"), 10.0f);
    }
}

// A write that runs into the file size limit must not touch the existing Keep.fxb or create
// Fresh.fxb.
TEST_F (PresetManagerTest, FailedWriteLeavesTheEarlierPresetIntact)
{
    setParameter ("0", 10.0f);
    presets().savePreset ("Keep");
    const auto file = folder().getChildFile ("Keep.fxb");
    const auto earlier = file.loadFileAsString();
    // The file must be long enough that half of its length is a real limit below its size.
    ASSERT_GT (earlier.length(), 200);

    setParameter ("0", 200.0f);
    {
        // The limit lasts only for this block. The rewrite of Keep and the new Fresh file both
        // need more bytes than half the earlier file.
        const ScopedFileSizeLimit diskFillsUp ((rlim_t)earlier.length() / 2);
        presets().savePreset ("Keep");
        presets().savePreset ("Fresh");
    }

    EXPECT_EQ (file.loadFileAsString(), earlier);
    // Exactly one file below the folder shows that no half-written or temporary file is left
    // behind.
    EXPECT_EQ (filesBelow (folder()), juce::Array<juce::File> ({ file })) << "no partial or temporary file is left";
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("Keep"));

    // Once the limit is lifted, saving works again and writes the new value of 200, so the failed
    // write did not leave the manager unable to save.
    presets().savePreset ("Keep");
    EXPECT_DOUBLE_EQ (juce::parseXML (file)->getChildByAttribute ("id", "0")->getDoubleAttribute ("value"), 200.0);
}

TEST_F (PresetManagerTest, LoadingSendsTheChangedParametersToTheUnit)
{
    struct Case
    {
        const char* label;
        bool pluginInitialising;
        std::vector<KnobRequests::Pair> sentByTheLoad;
    };

    // Both cases save and load the same preset and differ only in PLUGIN_INIT at load time.
    const Case cases[] = {
        // Only what differs from the running values, in the unit's scale (Autogain x255).
        { "running", false, { { "0", "10" }, { "5", "255" } } },
        // Until the unit's own knob report has been applied nothing goes to the unit.
        { "initialising", true, {} },
    };

    // Started once and shared by both cases. Its request log is cleared before each load.
    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    ASSERT_TRUE (unit.start()) << unit.getError();

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.label);
        // A new processor for each case, so values and properties from the earlier case do not
        // carry over.
        processor = std::make_unique<RVL::PluginProcessor>();
        // Points the processor at the simulated unit on loopback. PLUGIN_INIT is false so that
        // running changes are sent.
        state().setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
        state().setProperty (Ids::HTTP_PORT, (int)unit.getHttpPort(), nullptr);
        state().setProperty (Ids::PLUGIN_INIT, false, nullptr);

        setParameter ("0", 10.0f);
        setParameter ("1", 20.0f);
        setParameter ("5", 1.0f);
        setParameter ("6", 3.0f);
        presets().savePreset ("Sent");

        // After this, the running values differ from the saved preset only in parameters 0 and 5.
        // Parameters 1 and 6 match, so the load must not send them.
        setParameter ("0", 100.0f);
        setParameter ("5", 0.0f);
        // Waits until the unit has seen the running changes, so that they cannot be mixed into the
        // requests counted for the load.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                return KnobRequests::received (unit.getRequests(), "0", "100")
                    && KnobRequests::received (unit.getRequests(), "5", "0");
            }));

        state().setProperty (Ids::PLUGIN_INIT, testCase.pluginInitialising, nullptr);
        unit.getRequests().clear();
        presets().loadPreset ("Sent");

        // For the empty case there is nothing to wait for, so only the fixed pump below runs.
        if (!testCase.sentByTheLoad.empty())
            ASSERT_TRUE (pumpUntil (
                [&] { return KnobRequests::allPairs (unit.getRequests()).size() >= testCase.sentByTheLoad.size(); }));

        // Gives any extra or late request time to arrive, so that surplus sends show up in the
        // comparison.
        pumpFor (100);
        auto sent = KnobRequests::allPairs (unit.getRequests());
        // The order of requests is not fixed, and the expected lists are already sorted by ID.
        std::sort (sent.begin(), sent.end());
        EXPECT_EQ (sent, testCase.sentByTheLoad);
        // In both cases the plug-in takes the preset's value. Only what goes to the unit differs.
        EXPECT_FLOAT_EQ (parameter ("0"), 10.0f);
    }
}

TEST_F (PresetManagerTest, OnlyRegularFilesAreListed)
{
    presets().savePreset ("Real");
    mkfifo (folder().getChildFile ("Pipe.fxb").getFullPathName().toRawUTF8(), 0600);
    juce::File ("/dev/zero").createSymbolicLink (folder().getChildFile ("Zero.fxb"), true);

    // The pipe and the link sit beside the saved preset, but only the regular file is listed, as
    // its name without .fxb.
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray { "Real" });
}

// Every name the list offers loads; files that no name can reach are not listed.
TEST_F (PresetManagerTest, OnlyWhatLoadsByItsNameIsListed)
{
    // Names with a leading tilde, control characters or a backslash. The path is joined by hand so
    // that each name is written exactly as given.
    const char* const unreachable[] = { "~Mix", "Tab\tName", "Bell\aName", "Back\\slash", "Line\nBreak" };

    for (const auto* fileName : unreachable)
        ASSERT_TRUE (juce::File (folder().getFullPathName() + "/" + fileName + ".fxb").replaceWithText (foreignPreset))
            << fileName;

    ASSERT_TRUE (folder().getChildFile ("Live").createDirectory());
    // A tilde inside a subfolder name does not hide the file: it is expected in the list as
    // Live/~Keys.
    ASSERT_TRUE (folder().getChildFile ("Live/~Keys.fxb").replaceWithText (foreignPreset));
    ASSERT_EQ (mkfifo (folder().getChildFile ("Pipe.fxb").getFullPathName().toRawUTF8(), 0600), 0);

    presets().savePreset ("Good");
    presets().savePreset ("Live/Drums");

    // A listed pipe would block the load below for good.
    const auto names = presets().getAllPresets();
    // The exact list. The top-level preset comes first, then the subfolder entries, and none of
    // the unreachable names or the pipe appear.
    ASSERT_EQ (names.joinIntoString ("|"), "Good|Live/~Keys|Live/Drums");

    for (const auto& name : names)
    {
        // Clearing currentPreset means that no load starts with its own name already current.
        presets().currentPreset = juce::String();
        presets().loadPreset (name);
        // Live/~Keys holds the foreign preset whose presetName is Something else, so a match here
        // shows that a load sets the name it was asked for, not the file's attribute.
        EXPECT_EQ (presetName(), name) << "listed but does not load";
    }
}
