/*
 * Tests preset saving and loading through the fixture's processor state, preset folder and
 * PresetManager. Each test changes the live state tree with setParameter or direct properties,
 * calls savePreset or loadPreset, then checks the file in the preset folder and the state left
 * behind. The helpers in the anonymous namespace act as a discovery sweep on the found-units list
 * and count direct children by type. The two exclusion tables are shared by several tests and must
 * match what PresetManager reports, in the same order. Tests of refused names count
 * filesBelow(home) before and after a save to show that nothing was written anywhere under the
 * home folder.
 */
#include "PresetManagerFixture.h"

#include "state/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Expected excluded property names, in the order getExcludedProperties yields them; order matters
// because the check compares whole StringArrays. Other tests use the table to set and check every
// connection-bound property.
const char* const excludedPropertyNames[] = {
    "SERIAL",
    "SERIAL_ALERT_WRONG_SERIAL",
    "DEVICE_IP",
    "DEVICE_PORT",
    "SLAVE_CONNECTED_IP",
    "SLAVE_INDEX",
    "DEVICE_COUNT",
    "DEVICE_CHECKER",
    "DEVICE_FINDER",
    "DEVICE_FINDER_RESULT",
    "DEVICE_FINDER_SEARCHING",
    "DEVICE_NAME",
    "DEVICE_RVL_TYPE",
    "CONNECTION",
    "BROADCAST",
    "BROADCAST_DOWN",
    "SEARCHING_DEVICE_NUMBER",
    "UDP_CONNECTED",
    "UDP_CONNECTION_REASON",
    "UDP_JSON_DATA",
    "UDP_JSON_DATA_KNOBS",
    "UDP_JSON_DATA_COMP",
    "PLUGIN_INIT",
    "MOUSE_DRAG",
    "APPDATA_PATH",
    "HTTP_PORT",
    "MANUAL_OVERRIDE",
};

// Child node types that a saved preset drops, in the order getExcludedChildTypes yields them.
const char* const excludedChildTypeNames[] = { "DEVICE_IP_LIST", "SERIAL_ARRAY", "DNAME_ARRAY" };

// Only direct children are counted, so nodes of the type nested deeper are not. For the starting
// state, "PARAM" gives 20.
int countChildrenOfType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    int count = 0;

    for (const auto& child : tree)
        count += child.hasType (type) ? 1 : 0;

    return count;
}

// What a discovery sweep does to the list of found units: empty it, then append one fully
// filled entry per unit.
void rebuildFoundUnits (juce::ValueTree list, const juce::StringArray& addresses)
{
    // Clearing first leaves the list holding exactly the given addresses. The nullptr undo manager
    // means no undo step is recorded.
    list.removeAllChildren (nullptr);

    for (const auto& address : addresses)
    {
        juce::ValueTree entry (Ids::DEVICE_IP);
        entry.setProperty (Ids::DEVICE_IP, address, nullptr);
        entry.setProperty (Ids::SERIAL, "SN" + address.fromLastOccurrenceOf (".", false, false), nullptr);
        list.appendChild (entry, nullptr);
    }
}

// Reads DEVICE_IP from each entry in child order. An entry without it adds an empty string.
juce::StringArray addressesIn (const juce::ValueTree& list)
{
    juce::StringArray addresses;

    for (const auto& entry : list)
        addresses.add (entry[Ids::DEVICE_IP].toString());

    return addresses;
}

// Counts the entries that root listeners are told of being added to the found-units list.
struct FoundUnitsWatcher : juce::ValueTree::Listener
{
    // A listener on the root hears of child additions anywhere in its subtree. Only additions
    // whose parent is the found-units list are counted, so PARAM nodes rebuilt by a load do not
    // raise the count.
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override
    {
        entriesAdded += parent.hasType (Ids::DEVICE_IP_LIST) ? 1 : 0;
    }

    // Tests reset this before the sweep they measure.
    int entriesAdded = 0;
};

} // namespace

// The folder and extension come straight from the manager's fields, and the exclusion lists must
// equal the tables above entry for entry.
TEST_F (PresetManagerTest, FolderAndExclusionListsAreSetUp)
{
    EXPECT_EQ (presets().presetFolder, folder());
    EXPECT_TRUE (folder().isDirectory());
    EXPECT_EQ (presets().presetExtension, "fxb");

    juce::StringArray excludedProperties, excludedChildTypes;

    for (const auto& identifier : Service::PresetManager::getExcludedProperties())
        excludedProperties.add (identifier.toString());

    for (const auto& identifier : Service::PresetManager::getExcludedChildTypes())
        excludedChildTypes.add (identifier.toString());

    EXPECT_EQ (excludedProperties, juce::StringArray (excludedPropertyNames, (int)std::size (excludedPropertyNames)));
    EXPECT_EQ (excludedChildTypes, juce::StringArray (excludedChildTypeNames, (int)std::size (excludedChildTypeNames)));
}

TEST_F (PresetManagerTest, PresetSavedWhileConnectedHoldsOnlyTheSound)
{
    // Gives the state one value for every excluded property it lacks, so the save has each one to
    // strip. Properties already present keep their values.
    for (const auto* name : excludedPropertyNames)
        if (!state().hasProperty (name))
            state().setProperty (name, "running", nullptr);

    state().setProperty (Ids::DEVICE_IP, "10.0.0.7", nullptr);
    state().setProperty (Ids::DUAL_MONO, true, nullptr);
    state().setProperty (Ids::COMP, 12, nullptr);
    // Two found units, so the whole DEVICE_IP_LIST node must be left out of the file.
    rebuildFoundUnits (state().getChildWithName (Ids::DEVICE_IP_LIST), { "10.0.0.7", "10.0.0.8" });

    // Two SERIAL_ARRAY nodes, each with one item. The file must hold neither.
    for (const auto* serial : { "SN00000001", "SN00000002" })
    {
        juce::ValueTree serials (Ids::SERIAL_ARRAY);
        serials.appendChild (
            juce::ValueTree (Ids::SERIAL_ARRAY_ITEM).setProperty (Ids::SERIAL, serial, nullptr), nullptr);
        state().appendChild (serials, nullptr);
    }

    state().appendChild (juce::ValueTree (Ids::DNAME_ARRAY), nullptr);

    // Puts MANUAL_OVERRIDE nodes inside three parameter nodes. The check that every PARAM element
    // in the file has no children shows they are stripped.
    for (const auto* id : { "0", "10", "6" })
        state().getChildWithProperty ("id", id).appendChild (
            juce::ValueTree (Ids::MANUAL_OVERRIDE).setProperty (Ids::MANUAL_OVERRIDE, true, nullptr), nullptr);

    // Parameter 0 is checked by value in the file. Parameters 6 and 7 are set so that their
    // absence from the file shows they are left out, not merely at their defaults.
    setParameter ("0", 100.0f);
    setParameter ("6", 5.0f);
    setParameter ("7", 3.0f);

    presets().savePreset ("Connected");

    const auto file = folder().getChildFile ("Connected.fxb");
    // The file must open with this exact XML declaration, ending in CR LF.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZENTRA"));

    for (const auto* name : excludedPropertyNames)
        EXPECT_FALSE (xml->hasAttribute (name)) << name;

    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Connected");
    EXPECT_TRUE (xml->getBoolAttribute ("DUAL_MONO"));
    EXPECT_EQ (xml->getIntAttribute ("COMP"), 12);

    juce::StringArray storedIds;

    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM")) << child->getTagName();
        EXPECT_EQ (child->getNumChildElements(), 0) << child->getStringAttribute ("id");
        storedIds.add (child->getStringAttribute ("id"));
    }

    // 18 is the 20 PARAM children less "6" and "7". Since every element is a PARAM, the
    // found-units, serial and name lists are all gone.
    EXPECT_EQ (storedIds.size(), 18);
    EXPECT_FALSE (storedIds.contains ("6"));
    EXPECT_FALSE (storedIds.contains ("7"));
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "0")->getDoubleAttribute ("value"), 100.0);

    // Saving takes a copy: the running state keeps its bookkeeping.
    EXPECT_EQ (state()[Ids::DEVICE_IP].toString(), "10.0.0.7");
    // Both SERIAL_ARRAY nodes appended above are still in the live state after the save.
    EXPECT_EQ (countChildrenOfType (state(), Ids::SERIAL_ARRAY), 2);
    EXPECT_TRUE (state().getChildWithProperty ("id", "0").getChildWithName (Ids::MANUAL_OVERRIDE).isValid());
}

// Each value is changed after the save, so the load has to restore every one of them.
TEST_F (PresetManagerTest, SavedPresetLoadsBackTheKnobs)
{
    setParameter ("0", 10.0f);
    setParameter ("10", 7.5f);
    setParameter ("14", 1.0f);
    presets().savePreset ("Round trip");

    setParameter ("0", 200.0f);
    setParameter ("10", 1.0f);
    setParameter ("14", 0.0f);
    presets().loadPreset ("Round trip");

    EXPECT_FLOAT_EQ (parameter ("0"), 10.0f);
    EXPECT_FLOAT_EQ (parameter ("10"), 7.5f);
    EXPECT_FLOAT_EQ (parameter ("14"), 1.0f);
}

// The preset sets "22" to 1 along with values for 15, 18 and 19. After loading, the DUAL_MONO
// property is expected to be true and each listed value to be back.
TEST_F (PresetManagerTest, ADualMonoPresetLoadsItsOwnChannelTwoValues)
{
    const std::pair<const char*, float> preset[] = { { "0", 100.0f }, { "3", 110.0f }, { "8", 120.0f }, { "22", 1.0f },
                                                     { "15", 11.0f }, { "18", 12.0f }, { "19", 13.0f } };

    for (const auto& [id, value] : preset)
        setParameter (id, value);

    presets().savePreset ("Dual");

    // A stereo state with other values.
    setParameter ("22", 0.0f);

    for (const auto* id : { "0", "3", "8", "15", "18", "19" })
        setParameter (id, 50.0f);

    presets().loadPreset ("Dual");

    for (const auto& [id, value] : preset)
        EXPECT_FLOAT_EQ (parameter (id), value) << id;

    EXPECT_EQ (state()[Ids::DUAL_MONO], juce::var (true));
}

// A copy of the running state is taken before loading. Every excluded property must then match
// that copy in presence and value, whatever the foreign file holds.
TEST_F (PresetManagerTest, LoadKeepsTheRunningUnitConnection)
{
    state().setProperty (Ids::DEVICE_IP, "10.0.0.7", nullptr);
    state().setProperty (Ids::SERIAL, "SN00000007", nullptr);
    state().setProperty (Ids::CONNECTION, true, nullptr);
    state().setProperty (Ids::UDP_CONNECTED, true, nullptr);
    const auto running = state().createCopy();
    ASSERT_TRUE (folder().getChildFile ("Foreign.fxb").replaceWithText (foreignPreset));

    presets().loadPreset ("Foreign");

    for (const auto* name : excludedPropertyNames)
    {
        EXPECT_EQ (state().hasProperty (name), running.hasProperty (name)) << name;
        EXPECT_EQ (state()[name].toString(), running[name].toString()) << name;
    }

    // The running state had no BROADCAST_DOWN, and the load must not add one.
    EXPECT_FALSE (state().hasProperty (Ids::BROADCAST_DOWN));
    EXPECT_TRUE (state()[Ids::DUAL_MONO]);
    // No SERIAL_ARRAY is made by the load, so the count is zero.
    EXPECT_EQ (countChildrenOfType (state(), Ids::SERIAL_ARRAY), 0);
    EXPECT_EQ (presetName(), "Foreign");
    EXPECT_EQ (presets().currentPreset.toString(), "Foreign");
}

// Parameter 2 also gets a MANUAL_OVERRIDE child, which the load must remove from every node.
TEST_F (PresetManagerTest, LoadSetsTheAutomatableParametersOnly)
{
    setParameter ("0", 10.0f);
    setParameter ("2", 77.0f);
    setParameter ("14", 1.0f);
    setParameter ("6", 5.0f);
    setParameter ("7", 3.0f);
    state().getChildWithProperty ("id", "2").appendChild (juce::ValueTree (Ids::MANUAL_OVERRIDE), nullptr);
    ASSERT_TRUE (folder().getChildFile ("Foreign.fxb").replaceWithText (foreignPreset));

    presets().loadPreset ("Foreign");

    // The foreign preset is expected to give parameter 0 the value 42 and to lack 2 and 14.
    // Parameters 6 and 7 keep their running values.
    EXPECT_FLOAT_EQ (parameter ("0"), 42.0f);
    EXPECT_FLOAT_EQ (parameter ("2"), 0.0f) << "missing from the file: back to its default";
    EXPECT_FLOAT_EQ (parameter ("14"), 0.0f) << "missing from the file: back to its default";
    EXPECT_FLOAT_EQ (parameter ("6"), 5.0f);
    EXPECT_FLOAT_EQ (parameter ("7"), 3.0f);

    for (const auto& child : state())
        EXPECT_FALSE (child.getChildWithName (Ids::MANUAL_OVERRIDE).isValid()) << child["id"].toString();

    // The load keeps all 20 PARAM nodes, including those missing from the file.
    EXPECT_EQ (countChildrenOfType (state(), "PARAM"), 20);

    // The tree nodes for 6 and 7 must carry the same value as the parameter objects.
    for (const auto* id : { "6", "7" })
        EXPECT_FLOAT_EQ ((float)state().getChildWithProperty ("id", id)["value"], parameter (id)) << id;
}

// Covers the three static tree helpers on hand-built trees, without a save or a load.
TEST_F (PresetManagerTest, TreeHelpersWorkOnDirectChildrenByParameterID)
{
    const auto param = [] (const char* id, int value)
    { return juce::ValueTree ("PARAM").setProperty ("id", id, nullptr).setProperty ("value", value, nullptr); };

    juce::ValueTree tree ("ZENTRA");

    for (const auto* id : { "0", "6", "4", "7" })
        tree.appendChild (param (id, 1), nullptr);

    tree.appendChild (juce::ValueTree (Ids::DNAME_ARRAY).setProperty ("id", "6", nullptr), nullptr);
    // The expected result shows which children are removed: only PARAM nodes for "6" and "7". "4"
    // names no parameter and stays, and the DNAME_ARRAY node stays although its id is "6".
    Service::PresetManager::removeUnautomatableParameters (tree, processor->apvts);

    juce::StringArray left;

    for (const auto& child : tree)
        left.add (child.getType().toString() + " " + child["id"].toString());

    EXPECT_EQ (left, juce::StringArray ({ "PARAM 0", "PARAM 4", "DNAME_ARRAY 6" })) << "4 names no parameter";

    setParameter ("6", 5.0f);
    setParameter ("7", 3.0f);
    juce::ValueTree loaded ("ZENTRA");
    loaded.appendChild (param ("6", 12), nullptr);
    loaded.appendChild (param ("0", 1), nullptr);
    // The file's own "6" entry is replaced by the running value 5, and "7" is added. "0" stays
    // first, which gives three children.
    Service::PresetManager::copyUnautomatableParameters (loaded, processor->apvts.copyState(), processor->apvts);

    ASSERT_EQ (loaded.getNumChildren(), 3);
    EXPECT_EQ (loaded.getChild (0)["id"].toString(), "0");
    EXPECT_EQ ((int)loaded.getChildWithProperty ("id", "6")["value"], 5);
    EXPECT_EQ ((int)loaded.getChildWithProperty ("id", "7")["value"], 3);

    auto withOverrides = param ("0", 1);
    withOverrides.appendChild (juce::ValueTree (Ids::MANUAL_OVERRIDE), nullptr);
    withOverrides.appendChild (juce::ValueTree ("OTHER"), nullptr);
    withOverrides.appendChild (juce::ValueTree (Ids::MANUAL_OVERRIDE), nullptr);
    juce::ValueTree root ("ZENTRA");
    root.appendChild (withOverrides, nullptr);
    // Both MANUAL_OVERRIDE grandchildren are removed, the duplicate included, while the unrelated
    // OTHER child stays.
    Service::PresetManager::removeManualOverrides (root);

    ASSERT_EQ (withOverrides.getNumChildren(), 1);
    EXPECT_TRUE (withOverrides.getChild (0).hasType ("OTHER"));
}

// A slash in the name becomes a folder step. getAllPresets lists the preset under the same slashed
// name.
TEST_F (PresetManagerTest, SlashInTheNameMakesASubfolder)
{
    presets().savePreset ("Live/Drums");

    EXPECT_TRUE (folder().getChildFile ("Live").isDirectory());
    EXPECT_TRUE (folder().getChildFile ("Live/Drums.fxb").existsAsFile());
    EXPECT_EQ (presets().getPresetFile ("Live/Drums"), folder().getChildFile ("Live/Drums.fxb"));
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("Live/Drums"));
}

// The order ignores case and reads digits as numbers, so "Preset 1" < "preset 2" < "Preset 10".
// "Live/Drums" comes first because "L" sorts before "P".
TEST_F (PresetManagerTest, PresetsAreListedInNaturalOrder)
{
    for (const auto* name : { "Preset 10", "preset 2", "Preset 1", "Live/Drums" })
        presets().savePreset (name);

    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ({ "Live/Drums", "Preset 1", "preset 2", "Preset 10" }));
}

TEST_F (PresetManagerTest, AnotherUnitClearsThePresetName)
{
    presets().savePreset ("Saved");
    EXPECT_EQ (presetName(), "Saved");

    // Changing the root DEVICE_IP clears both the displayed preset name and currentPreset.
    state().setProperty (Ids::DEVICE_IP, "10.0.0.7", nullptr);
    EXPECT_EQ (presetName(), "");
    EXPECT_EQ (presets().currentPreset.toString(), "");

    // The binding follows the tree that a load puts in place.
    presets().loadPreset ("Saved");
    EXPECT_EQ (presetName(), "Saved");

    // Changing DEVICE_IP on an entry of the found-units list must not clear the name; only the
    // root property counts.
    rebuildFoundUnits (state().getChildWithName (Ids::DEVICE_IP_LIST), { "10.0.0.9" });
    state().getChildWithName (Ids::DEVICE_IP_LIST).getChild (0).setProperty (Ids::DEVICE_IP, "10.0.0.10", nullptr);
    EXPECT_EQ (presetName(), "Saved") << "an entry of the found-units list is not the current unit";

    state().setProperty (Ids::DEVICE_IP, "10.0.0.8", nullptr);
    EXPECT_EQ (presetName(), "");
    EXPECT_EQ (presets().currentPreset.toString(), "");
}

// Each name climbs out of the folder, is absolute, starts at the home sign, uses a backslash,
// holds an empty or dot step, ends in a slash, or holds a tab. For each one, getPresetFile returns
// an empty File, and load and save leave state and disk unchanged.
TEST_F (PresetManagerTest, NamesThatLeaveThePresetFolderAreRefused)
{
    const juce::String names[] = {
        "../Escape",
        "Live/../../Escape",
        "../../../../Escape",
        folder().getParentDirectory().getFullPathName() + "/Escape",
        "~/Escape",
        "..\\Escape",
        "Live\\Drums",
        "Live//Drums",
        "./Drums",
        "Live/./Drums",
        "Live/",
        "/",
        "Tab\tName",
    };

    setParameter ("0", 10.0f);
    presets().savePreset ("Kept");

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        // Works out where the name would lead. Names starting with "/" or "~" are taken as paths
        // of their own, and others are appended to the preset folder.
        const auto reached = name.startsWithChar ('/') || name.startsWithChar ('~')
            ? juce::File (name + ".fxb")
            : juce::File (folder().getFullPathName() + "/" + name + ".fxb");

        // A default-constructed File is how a refusal shows.
        EXPECT_EQ (presets().getPresetFile (name), juce::File());

        // A valid preset where the name leads must not be loaded ...
        const bool lureWritten = reached.getFullPathName().startsWith (home.getFullPathName())
            && reached.getParentDirectory().createDirectory().wasOk() && reached.replaceWithText (foreignPreset);
        // Kept so that the later check can show the refused save did not overwrite the planted
        // file.
        const auto lureContent = reached.loadFileAsString();
        presets().loadPreset (name);
        EXPECT_FLOAT_EQ (parameter ("0"), 10.0f);
        EXPECT_EQ (presetName(), "Kept");

        // ... nor overwritten, and no file may appear anywhere.
        const auto filesBefore = filesBelow (home).size();
        presets().savePreset (name);
        EXPECT_EQ (filesBelow (home).size(), filesBefore);
        EXPECT_EQ (presetName(), "Kept");

        if (lureWritten)
        {
            EXPECT_EQ (reached.loadFileAsString(), lureContent);
            // Removed so that the next name's file count starts from the same set of files.
            reached.deleteFile();
        }
    }
}

// Preset folders move between systems: a name that is a drive, a stream or a device on
// Windows is refused everywhere, and names that only resemble one are kept.
TEST_F (PresetManagerTest, NamesThatAreDrivesStreamsOrDevicesOnWindowsAreRefused)
{
    // Drive letters with a colon, streams after a colon, and reserved device names in any case.
    // They are refused with an extension, with a trailing space, or as any folder step.
    const juce::String refused[] = {
        "C:x", "C:", "Live/C:Drums", "a:stream", "Drums:Zone.Identifier",
        "NUL", "nul", "CON", "PRN", "AUX", "COM1", "com9", "LPT1", "Lpt9",
        "NUL.txt", "con.tar.gz", "AUX ", "Live/NUL", "COM1/Drums",
    };
    // Each of these looks like a reserved name but is expected to save and exist.
    const juce::String kept[] = { "NULL", "Console", "COM10", "LPT", "COM0", "Aux Send", "Live/Nullify", "nul_" };

    setParameter ("0", 10.0f);
    presets().savePreset ("Kept");

    for (const auto& name : refused)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (presets().getPresetFile (name), juce::File());

        const auto filesBefore = filesBelow (home).size();
        // savePreset returns a juce::Result, which must report failure here.
        EXPECT_TRUE (presets().savePreset (name).failed());
        EXPECT_EQ (filesBelow (home).size(), filesBefore);
        EXPECT_EQ (presetName(), "Kept");
    }

    for (const auto& name : kept)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (presets().savePreset (name).wasOk());
        EXPECT_TRUE (presets().getPresetFile (name).existsAsFile());
    }
}

// The handle is taken before any load. Sweeping through it must change the list the state holds
// afterwards, and the reverse, so a load has to keep that same DEVICE_IP_LIST node in the tree.
TEST_F (PresetManagerTest, FoundUnitsListStaysTheOneThatSweepsRebuildAcrossLoads)
{
    // A discovery may keep the node it made at start-up, or look the list up in the live
    // state each time; both must reach the list the state holds after any number of loads.
    const auto nodeKeptSinceStart = state().getChildWithName (Ids::DEVICE_IP_LIST);
    FoundUnitsWatcher watcher;
    state().addListener (&watcher);

    // Both presets are saved while two units are listed. Because the list is excluded, neither
    // file decides what the list holds after a load.
    rebuildFoundUnits (nodeKeptSinceStart, { "10.0.0.1", "10.0.0.2" });
    presets().savePreset ("A");
    presets().savePreset ("B");

    for (int load = 1; load <= 4; ++load)
    {
        SCOPED_TRACE (load);
        const auto unitsBefore = addressesIn (state().getChildWithName (Ids::DEVICE_IP_LIST));

        // Alternates the presets: loads 1 and 3 use "A", loads 2 and 4 use "B".
        presets().loadPreset (load % 2 == 1 ? "A" : "B");

        EXPECT_EQ (countChildrenOfType (state(), Ids::DEVICE_IP_LIST), 1);
        EXPECT_EQ (addressesIn (state().getChildWithName (Ids::DEVICE_IP_LIST)), unitsBefore)
            << "a load keeps the units of the last sweep";

        const juce::StringArray keptNodeSweep { "10.0.1." + juce::String (load) };
        watcher.entriesAdded = 0;
        rebuildFoundUnits (nodeKeptSinceStart, keptNodeSweep);
        EXPECT_EQ (addressesIn (state().getChildWithName (Ids::DEVICE_IP_LIST)), keptNodeSweep);
        // One entry was added through the kept node, so the root listener counts 1.
        EXPECT_EQ (watcher.entriesAdded, 1) << "root listeners hear of the rebuild";

        const juce::StringArray lookedUpSweep { "10.0.2." + juce::String (load), "10.0.3." + juce::String (load) };
        rebuildFoundUnits (state().getChildWithName (Ids::DEVICE_IP_LIST), lookedUpSweep);
        EXPECT_EQ (addressesIn (nodeKeptSinceStart), lookedUpSweep);
        // The looked-up sweep adds two more to the count, which was not reset, giving 3.
        EXPECT_EQ (watcher.entriesAdded, 3);
    }

    state().removeListener (&watcher);
}

// Well-formed, if odd: a processing instruction followed by text inside the root.
TEST_F (PresetManagerTest, AnInstructionFollowedByTextLoads)
{
    // A processing instruction sits before text at root level. The PARAM element between them must
    // still be read.
    ASSERT_TRUE (folder().getChildFile ("Odd.fxb").replaceWithText (
        "<ZENTRA><?x?>a<PARAM id=\"0\" value=\"42\"/><?y?> b</ZENTRA>"));

    presets().loadPreset ("Odd");

    EXPECT_EQ (presetName(), "Odd");
    EXPECT_EQ (parameter ("0"), 42.0f);
}

// A hand-edited file may hold 8-bit text (here a Latin-1 "e acute" and a y diaeresis); it is
// read as 8-bit text, one character per byte.
TEST_F (PresetManagerTest, EightBitTextLoadsAsEightBitText)
{
    // The presetName attribute differs from the file name, and the check expects the name to come
    // from the file. The byte after "7" does not stop the value from reading as 7.
    const char text[] = "<ZENTRA presetName=\"Caf\xe9\"><PARAM id=\"0\" value=\"7\xff\"/><PARAM id=\"8\" value=\"12\"/></ZENTRA>";
    // sizeof less one leaves the string's terminating zero out of the file.
    ASSERT_TRUE (folder().getChildFile ("Hand made.fxb").replaceWithData (text, sizeof (text) - 1));

    presets().loadPreset ("Hand made");

    EXPECT_EQ (presetName(), "Hand made");
    EXPECT_EQ (parameter ("0"), 7.0f);
    EXPECT_EQ (parameter ("8"), 12.0f);
}

// A value that is no finite number counts as missing, which gives the parameter its default.
TEST_F (PresetManagerTest, ValuesThatAreNoFiniteNumbersGiveTheDefault)
{
    // Parameter 7 is absent from the file and keeps 3. "1e999" overflows a double to infinity, so
    // it is no finite number either.
    setParameter ("0", 10.0f);
    setParameter ("1", 20.0f);
    setParameter ("7", 3.0f);
    ASSERT_TRUE (folder().getChildFile ("Odd.fxb").replaceWithText (
        R"(<ZENTRA><PARAM id="0" value="nan"/><PARAM id="1" value="1e999"/><PARAM id="8" value="12"/></ZENTRA>)"));

    presets().loadPreset ("Odd");

    for (const auto* id : { "0", "1" })
    {
        auto* rangedParameter = processor->apvts.getParameter (id);
        // getDefaultValue is normalised to 0..1, so convertFrom0to1 maps it into the parameter's
        // own range before the comparison.
        EXPECT_EQ (parameter (id), rangedParameter->convertFrom0to1 (rangedParameter->getDefaultValue())) << id;
    }

    EXPECT_EQ (parameter ("8"), 12.0f);
    EXPECT_EQ (parameter ("7"), 3.0f);
}

// JUCE's parameter state takes a parameter's value from any child whose "id" names it: such a
// value gets the same bounds as one on a PARAM element.
TEST_F (PresetManagerTest, AValueOnAnyElementIsReadWithinBounds)
{
    // X and Y are not PARAM elements, yet Y's value of 12 for "8" is taken. X's out-of-range
    // exponent for "1" must yield the default.
    setParameter ("1", 20.0f);
    ASSERT_TRUE (folder().getChildFile ("Odd.fxb").replaceWithText (
        R"(<ZENTRA><X id="1" value="1E9999999999"/><Y id="8" value="12"/><PARAM id="0" value="42"/></ZENTRA>)"));

    presets().loadPreset ("Odd");

    auto* release = processor->apvts.getParameter ("1");
    EXPECT_EQ (parameter ("1"), release->convertFrom0to1 (release->getDefaultValue()));
    EXPECT_EQ (parameter ("8"), 12.0f);
    EXPECT_EQ (parameter ("0"), 42.0f);
}

// A folder inside the preset folder that is a link to elsewhere, and a preset file that is
// a link to a preset elsewhere: through neither is anything outside read, written, deleted
// or walked. The walk is proved by a preset outside that would be listed if it were.
TEST_F (PresetManagerTest, LinksOutOfThePresetFolderLeadNowhere)
{
    // The outside folder lies in documents, beside the preset folder. "Linked" is a folder link to
    // it inside the preset folder, and "Alias.fxb" is a file link to Secret.fxb.
    const auto outside = documents.getChildFile ("Outside");
    ASSERT_TRUE (outside.getChildFile ("Deep").createDirectory());
    ASSERT_TRUE (outside.getChildFile ("Secret.fxb").replaceWithText (foreignPreset));
    ASSERT_TRUE (outside.getChildFile ("Deep/Buried.fxb").replaceWithText (foreignPreset));
    ASSERT_TRUE (outside.createSymbolicLink (folder().getChildFile ("Linked"), false));
    ASSERT_TRUE (outside.getChildFile ("Secret.fxb").createSymbolicLink (folder().getChildFile ("Alias.fxb"), false));

    setParameter ("0", 10.0f);
    presets().savePreset ("Kept");
    const auto outsideBefore = filesBelow (outside);
    const auto secret = outside.getChildFile ("Secret.fxb").loadFileAsString();

    // If links were followed, the listing would also name the files outside. Only "Kept" may
    // appear.
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("Kept"));

    for (const auto* name : { "Linked/Secret", "Linked/Deep/Buried", "Alias" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (presets().getPresetFile (name), juce::File());

        presets().loadPreset (name);
        EXPECT_EQ (presetName(), "Kept");
        EXPECT_FLOAT_EQ (parameter ("0"), 10.0f);
    }

    // Covers a new file, an overwrite, and new folders, all reached through the folder link.
    for (const auto* name : { "Linked/New", "Linked/Secret", "Linked/Fresh/Folder" })
    {
        SCOPED_TRACE (name);
        presets().savePreset (name);
        EXPECT_EQ (presetName(), "Kept");
    }

    // The file list, Secret's content and the absence of "Fresh" together show that nothing was
    // written outside.
    EXPECT_EQ (filesBelow (outside), outsideBefore);
    EXPECT_EQ (outside.getChildFile ("Secret.fxb").loadFileAsString(), secret);
    EXPECT_FALSE (outside.getChildFile ("Fresh").exists());
}

// Reached through a link, as a documents folder on another disk is, the preset folder works
// as any other.
TEST_F (PresetManagerTest, APresetFolderReachedThroughALinkWorks)
{
    // The Uuid keeps the real folder unique between runs. The processor is destroyed first so that
    // nothing holds the documents folder while it is replaced by a link to the real one.
    const auto real = home.getChildFile ("Real-" + juce::Uuid().toString());
    processor.reset();
    ASSERT_TRUE (documents.deleteRecursively());
    ASSERT_TRUE (real.createDirectory());
    ASSERT_TRUE (real.createSymbolicLink (documents, false));
    // The new processor finds its preset folder through the link.
    processor = std::make_unique<RVL::PluginProcessor>();

    setParameter ("0", 10.0f);
    presets().savePreset ("Live/Drums");
    setParameter ("0", 20.0f);
    presets().loadPreset ("Live/Drums");

    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("Live/Drums"));
    EXPECT_FLOAT_EQ (parameter ("0"), 10.0f);
    // The save must have landed in the real folder behind the link.
    EXPECT_TRUE (real.getChildFile ("Ravolt Tonwerke/Zentravox/Presets/Live/Drums.fxb").existsAsFile());

    processor.reset();
    documents.deleteFile();
    real.deleteRecursively();
}

// A preset name of up to 250 characters is saved under the same atomic write as any other;
// longer ones are refused, and the current preset stays what it was.
TEST_F (PresetManagerTest, LongNamesAreSavedOrRefusedWhole)
{
    // Saves a preset of each length, checks it is listed and exists, then loads another preset and
    // this one again to show it loads.
    setParameter ("0", 10.0f);
    presets().savePreset ("Kept");

    for (const auto length : { 200, 240, 241, 245, 250 })
    {
        const auto name = juce::String::repeatedString ("n", length);
        SCOPED_TRACE (length);
        presets().savePreset (name);
        EXPECT_EQ (presetName(), name);
        EXPECT_TRUE (presets().getAllPresets().contains (name));
        EXPECT_TRUE (presets().getPresetFile (name).existsAsFile());

        presets().loadPreset ("Kept");
        presets().loadPreset (name);
        EXPECT_EQ (presetName(), name);
    }

    presets().loadPreset ("Kept");
    const auto tooLong = juce::String::repeatedString ("n", 252);
    // 252 characters is beyond the 250 limit, so the save is refused and the current name stays
    // "Kept".
    presets().savePreset (tooLong);
    EXPECT_EQ (presetName(), "Kept");
    EXPECT_FALSE (presets().getAllPresets().contains (tooLong));
    // Six files: "Kept" plus the five long names saved above, so the refused save left nothing
    // behind.
    EXPECT_EQ (filesBelow (folder()).size(), 6) << "no temporary file is left";
}

namespace
{
// The longest whole path of a file that the system's file functions take: MAX_PATH less its
// terminating zero on Windows, PATH_MAX less its terminating zero on Linux.
#if JUCE_WINDOWS
constexpr int longestFilePath = 259;
#else
// Used on systems other than Windows.
constexpr int longestFilePath = 4095;
#endif

// A preset name whose file has a whole path of the given length (in ASCII), in folder steps
// short enough for any system.
juce::String nameWithFilePathLength (const juce::File& folder, int length)
{
    // Subtracts the folder path and the five characters of "/.fxb". With a 60-character folder and
    // 4095, this gives 4030. Each folder step of 150 "d"s plus its slash costs 151, so 26 steps
    // leave 104 "n"s: 60 + 1 + 3926 + 104 + 4 = 4095.
    auto remaining = length - folder.getFullPathName().length() - (int) std::strlen ("/.fxb");
    juce::StringArray steps;

    // Steps are added while more than 200 remain, so the last name stays short enough for a
    // 255-character name limit once ".fxb" is added.
    for (; remaining > 200; remaining -= 151)
        steps.add (juce::String::repeatedString ("d", 150));

    steps.add (juce::String::repeatedString ("n", remaining));
    return steps.joinIntoString ("/");
}
} // namespace

// A name whose path fits up to the system's limit is saved and loads; one character more is
// refused as too long, and nothing is left behind.
TEST_F (PresetManagerTest, NamesAreRefusedAsTooLongOnlyPastTheSystemsLimits)
{
    setParameter ("0", 10.0f);
    presets().savePreset ("Kept");

    // Asserts first that the helper's arithmetic matches the path getPresetFile builds.
    const auto longest = nameWithFilePathLength (folder(), longestFilePath);
    ASSERT_EQ (presets().getPresetFile (longest).getFullPathName().length(), longestFilePath);
    const auto saved = presets().savePreset (longest);
    EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    presets().loadPreset ("Kept");
    presets().loadPreset (longest);
    EXPECT_EQ (presetName(), longest);
    EXPECT_TRUE (presets().getAllPresets().contains (longest));

    presets().loadPreset ("Kept");
    const auto filesBefore = filesBelow (folder()).size();
    // One character longer than the limit, so the save must fail with the too-long message and
    // leave the file count unchanged.
    const auto tooLong = nameWithFilePathLength (folder(), longestFilePath + 1);
    const auto refused = presets().savePreset (tooLong);
    EXPECT_TRUE (refused.getErrorMessage().startsWith ("The preset name is too long")) << refused.getErrorMessage();
    EXPECT_EQ (presetName(), "Kept");
    EXPECT_EQ (filesBelow (folder()).size(), filesBefore);
}

// Systems limit a file's name or its whole path, wherever their limit lies: a save that
// reports success has put a preset in place that is listed and loads, and one that fails
// says why and leaves the current preset and the preset folder as they were.
TEST_F (PresetManagerTest, ASaveReportedAsDoneLeavesAPresetThatLoads)
{
    setParameter ("0", 10.0f);
    presets().savePreset ("Kept");

    // The lengths span the usual limits on a single name. Each save must either give a preset that
    // is listed and loads, or fail cleanly.
    for (const auto length : { 100, 150, 160, 170, 200, 240, 250 })
    {
        const auto name = "Live/" + juce::String::repeatedString ("n", length);
        SCOPED_TRACE (length);
        const auto filesBefore = filesBelow (folder()).size();
        const auto saved = presets().savePreset (name);

        if (saved.wasOk())
        {
            EXPECT_TRUE (presets().getPresetFile (name).existsAsFile());
            EXPECT_TRUE (presets().getAllPresets().contains (name));
            presets().loadPreset ("Kept");
            presets().loadPreset (name);
            EXPECT_EQ (presetName(), name);
        }
        else
        {
            // On failure the message must start with "The preset", the name must stay "Kept", and
            // no file may be left behind.
            EXPECT_TRUE (saved.getErrorMessage().startsWith ("The preset")) << saved.getErrorMessage();
            EXPECT_EQ (presetName(), "Kept");
            EXPECT_FALSE (presets().getAllPresets().contains (name));
            EXPECT_EQ (filesBelow (folder()).size(), filesBefore) << "no temporary file is left";
        }

        // Returns to "Kept" so that the next failed save can be checked against it.
        presets().loadPreset ("Kept");
    }
}

// A file where the presets folder, or a folder of the way, should be: the save fails and
// says so, naming the file, and the file stays as it was.
TEST_F (PresetManagerTest, AFileWhereAFolderShouldBeIsNamedWhenSavingFails)
{
    struct Case
    {
        juce::File inTheWay;
        const char* presetName;
    };

    // The preset folder itself, its parent, and a subfolder needed by "Live/Drums", each made into
    // a plain file.
    const Case cases[] = {
        { folder(), "Drums" },
        { folder().getParentDirectory(), "Drums" },
        { folder().getChildFile ("Live"), "Live/Drums" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.inTheWay.getFullPathName());
        // Wipes the parent of the preset folder each time, so only this case's file is in the way.
        ASSERT_TRUE (folder().getParentDirectory().deleteRecursively());
        // Creates the folders above the blocking file so that it can be written.
        ASSERT_TRUE (testCase.inTheWay.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (testCase.inTheWay.replaceWithText ("not a folder"));

        const auto saved = presets().savePreset (testCase.presetName);

        EXPECT_TRUE (saved.failed());
        // The message quotes the full path of the blocking file.
        EXPECT_EQ (saved.getErrorMessage(),
                   "\"" + testCase.inTheWay.getFullPathName() + "\" is a file, not a folder, so no preset can be kept in it.");
        EXPECT_EQ (testCase.inTheWay.loadFileAsString(), "not a folder");
        // A failed save must not set the preset name.
        EXPECT_NE (presetName(), testCase.presetName);
    }
}
