/*
 * Exercises saving and restoring a plugin processor's project state in JUCE's binary XML form,
 * using blobs built from XML text or written byte by byte. Hostile blobs must change only the
 * parameters they validly name, and must leave every tree property that was there before the
 * restore as it was. One fixture points the processor's settings folder at a temporary path to
 * check the device settings file that a save writes. Another fixture starts a simulated unit, so a
 * restore can be observed as knob requests reaching that unit. The thread tests call save and
 * restore from a second thread while the test thread pumps messages.
 */
#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include "support/KnobRequests.h"
#include "support/MessagePump.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <thread>

namespace
{
// Reads the plain, not normalised, value of the parameter with this id. The id must name a
// parameter, because the returned pointer is used directly.
float valueOf (RVL::PluginProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// Converts the plain value into the 0-to-1 range before setting it, so the host is notified as it
// would be for a user change.
void setValue (RVL::PluginProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Turns XML text into the block a host would pass to setStateInformation. The text must parse,
// because the parsed element is dereferenced.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
    return blob;
}

void restore (RVL::PluginProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Asks the processor for its state in the way a host does when it saves a project.
juce::MemoryBlock save (RVL::PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// The values every hostile-blob case starts from.
const std::pair<const char*, float> startValues[] = { { "0", 33.0f }, { "1", 44.0f }, { "7", 8.0f }, { "10", 5.0f } };

// One hostile input: a name for the trace, the bytes handed to the restore, and the parameters the
// restore is expected to change.
struct BlobCase
{
    const char* name;
    juce::MemoryBlock blob;
    // Each pair replaces the start value for its id. An empty list means the blob must change
    // nothing.
    std::vector<std::pair<const char*, float>> expected; // the start values otherwise
};

juce::MemoryBlock randomBytes (size_t size)
{
    // The fixed seed makes every run restore the same 4096 bytes.
    juce::Random random (1234);
    juce::MemoryBlock blob (size);

    for (size_t i = 0; i < size; ++i)
        blob[i] = (char) random.nextInt (256);

    return blob;
}

// The binary form's header (magic number and length) followed by less XML than it claims.
juce::MemoryBlock truncatedBlob()
{
    auto blob = blobOf (R"(<ZENTRA><PARAM id="0" value="100"/></ZENTRA>)");
    // Cutting the last 10 bytes leaves the header's length larger than the text that follows it.
    blob.setSize (blob.getSize() - 10);
    return blob;
}

// JUCE's binary XML form written by hand: magic number, length, the text and its zero byte,
// for texts that must not go through a parser to be made.
juce::MemoryBlock rawBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts the terminating zero byte written below, so the text "<a/>" gives a length
    // of 5.
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Builds a valid root with one PARAM ahead of the nesting. Because the blob is expected to be
// refused whole, even that earlier PARAM must not be applied.
std::string deeplyNested (int levels)
{
    std::string text = "<ZENTRA><PARAM id=\"0\" value=\"100\"/>";

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text + "</ZENTRA>";
}

TEST (ProjectStateTest, HostileBlobsChangeOnlyWhatTheyValidlyName)
{
    // In the huge-values case only finite values land, clamped: 99999999999999999999 for id 7
    // becomes 15 and 1e300 for id 10 becomes 10. Ids 0 and 1 keep 33 and 44, because infinite
    // values are dropped. In the odd-values case, a PARAM with no value and the text abc both give
    // 0, nan leaves 33, and 7.5 is kept. Read as 8-bit text, a \xff value gives 0 while its
    // neighbours still land.
    const BlobCase cases[] = {
        { "empty", {}, {} },
        { "random bytes", randomBytes (4096), {} },
        { "truncated", truncatedBlob(), {} },
        { "plain XML text", juce::MemoryBlock ("<ZENTRA/>", 9), {} },
        { "another root element", blobOf (R"(<OTHER SERIAL="X"><PARAM id="0" value="100"/></OTHER>)"), {} },
        { "huge and infinite values", blobOf (R"(<ZENTRA><PARAM id="0" value="1e999"/><PARAM id="1" value="-1e999"/><PARAM id="7" value="99999999999999999999"/><PARAM id="10" value="1e300"/></ZENTRA>)"),
          { { "7", 15.0f }, { "10", 10.0f } } },
        { "a long exponent, a leading plus sign and an endless number", blobOf (R"(<ZENTRA><PARAM id="0" value="1E9999999999"/><PARAM id="10" value="+9"/><PARAM id="7" value=")" + juce::String::repeatedString ("1", 100) + R"("/></ZENTRA>)"),
          { { "10", 9.0f } } },
        { "30000 nested elements", rawBlob (deeplyNested (30000)), {} },
        { "a processing instruction followed by text", rawBlob ("<ZENTRA><?x?>a<PARAM id=\"0\" value=\"100\"/></ZENTRA>"), { { "0", 100.0f } } },
        { "invalid UTF-8 at the end", rawBlob ("<ZENTRA><PARAM id=\"0\" value=\"100\"/>\xff"), {} },
        { "invalid UTF-8 read as 8-bit text", rawBlob ("<ZENTRA><PARAM id=\"0\" value=\"7\"/><PARAM id=\"1\" value=\"\xff\"/><PARAM id=\"10\" value=\"9\"/></ZENTRA>"),
          { { "0", 7.0f }, { "1", 0.0f }, { "10", 9.0f } } },
        { "control characters in texts, as earlier versions saved them",
          rawBlob ("<ZENTRA SERIAL=\"ZX26&#1;00001\" UDP_JSON_DATA_KNOBS=\"&#27;[\"><PARAM id=\"0\" "
                   "value=\"100\"/><PARAM id=\"1\" value=\"50\"/></ZENTRA>"),
          { { "0", 100.0f }, { "1", 50.0f } } },
        { "a number on an element that is no PARAM",
          rawBlob ("<ZENTRA><X id=\"1\" value=\"1E9999999999\"/><PARAM id=\"0\" value=\"100\"/></ZENTRA>"),
          { { "0", 100.0f } } },
        { "a root element named in other letter case", blobOf (R"(<zentra><PARAM id="0" value="100"/></zentra>)"), {} },
        { "a document type", rawBlob ("<!DOCTYPE ZENTRA [<!ENTITY v \"100\">]><ZENTRA><PARAM id=\"0\" value=\"&v;\"/></ZENTRA>"), {} },
        { "missing or unknown ids", blobOf (R"(<ZENTRA><PARAM value="100"/><PARAM id="" value="100"/><PARAM id="4" value="100"/><PARAM id="x" value="1"/></ZENTRA>)"), {} },
        { "missing and odd values", blobOf (R"(<ZENTRA><PARAM id="7"/><PARAM id="0" value="nan"/><PARAM id="1" value="abc"/><PARAM id="10" value="7.5"/></ZENTRA>)"),
          { { "7", 0.0f }, { "0", 33.0f }, { "1", 0.0f }, { "10", 7.5f } } },
    };

    for (const auto& blobCase : cases)
    {
        SCOPED_TRACE (blobCase.name);
        // A fresh processor for each case keeps one blob's effects out of the next case.
        RVL::PluginProcessor processor;

        for (const auto& [id, value] : startValues)
            setValue (processor, id, value);

        // A deep copy, so the comparison below sees the properties as they were even if the
        // restore edits the live tree.
        const auto treeBefore = processor.apvts.state.createCopy();
        restore (processor, blobCase.blob);

        for (const auto& [id, value] : startValues)
        {
            // Ids that the case does not list must keep their start value.
            auto expected = value;

            for (const auto& [changedId, changedValue] : blobCase.expected)
                if (juce::String (changedId) == id)
                    expected = changedValue;

            EXPECT_NEAR (valueOf (processor, id), expected, 0.001f) << id;
        }

        // Nothing but parameter values is taken from a blob.
        for (int i = 0; i < treeBefore.getNumProperties(); ++i)
        {
            // Only properties present before the restore are compared. A blob may therefore not
            // overwrite them, for example with the SERIAL or UDP_JSON_DATA_KNOBS attributes in the
            // control-character case.
            const auto name = treeBefore.getPropertyName (i);
            EXPECT_EQ (processor.apvts.state[name], treeBefore[name]) << name.toString();
        }
    }
}

TEST (ProjectStateTest, ASavedProjectRestoresItsParametersInAnotherInstance)
{
    RVL::PluginProcessor original;
    setValue (original, "0", 12.34f);
    setValue (original, "10", 7.0f);
    // Setting parameter 22 to 1 is expected to come back after the restore as the DUAL_MONO
    // property being true.
    setValue (original, "22", 1.0f);
    setValue (original, "7", 3.0f);
    const auto blob = save (original);

    RVL::PluginProcessor restored;
    restore (restored, blob);

    EXPECT_NEAR (valueOf (restored, "0"), 12.34f, 0.001f);
    EXPECT_EQ (valueOf (restored, "10"), 7.0f);
    EXPECT_EQ (valueOf (restored, "7"), 3.0f);
    EXPECT_EQ (restored.apvts.state[Ids::DUAL_MONO], juce::var (true));
}

TEST (ProjectStateTest, LegacyPropertiesMoveIntoTheirParameters)
{
    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;
    state.setProperty (Ids::BRIGHTNESS_SCREEN_LED, 12, nullptr);
    state.setProperty (Ids::METER_IMAGE_INDEX, 99, nullptr);

    // Restoring even an empty project moves the legacy properties already on the live tree into
    // parameters 7 and 6 and removes them. The 12 lands unchanged in parameter 7, while the 99
    // gives 20 in parameter 6.
    restore (processor, blobOf ("<ZENTRA/>"));

    EXPECT_EQ (valueOf (processor, "7"), 12.0f);
    EXPECT_EQ (valueOf (processor, "6"), 20.0f);
    EXPECT_FALSE (state.hasProperty (Ids::BRIGHTNESS_SCREEN_LED));
    EXPECT_FALSE (state.hasProperty (Ids::METER_IMAGE_INDEX));
}

TEST (ProjectStateTest, AProjectThatNamesAUnitKeepsItsValuesAgainstTheUnitsReports)
{
    RVL::PluginProcessor processor;
    // A report is applied only for the address the state currently holds, so the test passes that
    // address back.
    const auto address = processor.apvts.state[Ids::DEVICE_IP].toString();

    restore (processor, blobOf (R"(<ZENTRA SERIAL="ZX26000001" DEVICE_IP="127.0.0.1"><PARAM id="0" value="20"/><PARAM id="1" value="30"/></ZENTRA>)"));
    // The fifth element of each knob entry is its override flag. Knob 0 is sent unflagged at 100
    // and knob 1 flagged at 50.
    processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0],[50,0,0,0,1]]})", address);

    // Only the knob the unit holds under manual control follows the unit.
    EXPECT_EQ (valueOf (processor, "0"), 20.0f);
    EXPECT_EQ (valueOf (processor, "1"), 50.0f);
}

TEST (ProjectStateTest, AProjectWithoutASerialLetsTheUnitsReportsThrough)
{
    RVL::PluginProcessor processor;
    const auto address = processor.apvts.state[Ids::DEVICE_IP].toString();

    restore (processor, blobOf (R"(<ZENTRA><PARAM id="0" value="20"/></ZENTRA>)"));
    // Without a SERIAL attribute, the restored 20 gives way to the report's 100 even though knob 0
    // is not flagged.
    processor.handleDeviceJson (R"({"knobs":[[100,0,0,0,0]]})", address);

    EXPECT_EQ (valueOf (processor, "0"), 100.0f);
}

class DeviceSettingsTest : public ::testing::Test
{
protected:
    DeviceSettingsTest()
    {
        // Points the processor's settings folder at the temporary path before any test saves.
        processor.apvts.state.setProperty (Ids::APPDATA_PATH, folder.getFullPathName(), nullptr);
    }

    // Removes the temporary path two levels above the settings folder, with everything in it,
    // which also clears the blocker file that one test writes.
    ~DeviceSettingsTest() override { folder.getParentDirectory().getParentDirectory().deleteRecursively(); }

    // Appends one unit entry with its address and serial under the DEVICE_IP_LIST child, and
    // creates that child on first use.
    void addFoundUnit (const juce::String& address, const juce::String& serial)
    {
        auto& state = processor.apvts.state;
        auto list = state.getChildWithName (Ids::DEVICE_IP_LIST);

        if (! list.isValid())
        {
            list = juce::ValueTree (Ids::DEVICE_IP_LIST);
            state.appendChild (list, nullptr);
        }

        juce::ValueTree unit (Ids::DEVICE_IP);
        unit.setProperty (Ids::DEVICE_IP, address, nullptr);
        unit.setProperty (Ids::SERIAL, serial, nullptr);
        list.appendChild (unit, nullptr);
    }

    // A folder that does not exist yet, two levels below a fresh temporary one.
    const juce::File folder = juce::File::createTempFile ("settings").getChildFile ("Ravolt").getChildFile ("Zentravox");
    // The file that a save is expected to write into the settings folder.
    const juce::File file = folder.getChildFile ("device_settings.xml");
    RVL::PluginProcessor processor;
};

// With two units found and the second one chosen, the file must start with an XML declaration
// ending in CRLF. It must carry exactly two root attributes, DEVICE_IP then SERIAL, and list both
// units.
TEST_F (DeviceSettingsTest, ASaveWritesTheCurrentUnitAndTheUnitsFound)
{
    addFoundUnit ("127.0.0.1", "ZX26000001");
    addFoundUnit ("127.0.0.2", "ZX26000002");
    processor.apvts.state.setProperty (Ids::SERIAL, "ZX26000002", nullptr);
    processor.apvts.state.setProperty (Ids::DEVICE_IP, "127.0.0.2", nullptr);

    // The blob is thrown away; only the settings file written as a side effect is checked.
    save (processor);

    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "RVLState");
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "DEVICE_IP");
    EXPECT_EQ (xml->getAttributeValue (0), "127.0.0.2");
    EXPECT_EQ (xml->getAttributeName (1), "SERIAL");
    EXPECT_EQ (xml->getAttributeValue (1), "ZX26000002");

    const auto* list = xml->getChildByName ("DEVICE_IP_LIST");
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 2);
    EXPECT_EQ (list->getChildElement (1)->getStringAttribute ("SERIAL"), "ZX26000002");
}

TEST_F (DeviceSettingsTest, WithoutAnyUnitFoundTheFileIsLeftAlone)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("earlier"));

    // The first save runs with no unit list at all and the second with an empty one. Both must
    // still produce a blob and leave the file's earlier text in place.
    save (processor);
    processor.apvts.state.appendChild (juce::ValueTree (Ids::DEVICE_IP_LIST), nullptr);
    const auto blob = save (processor);

    EXPECT_GT (blob.getSize(), 0u);
    EXPECT_EQ (file.loadFileAsString(), "earlier");
}

TEST_F (DeviceSettingsTest, AFolderThatCannotBeMadeLeavesTheSaveIntact)
{
    addFoundUnit ("127.0.0.1", "ZX26000001");
    // Making the settings folder's parent a plain file makes creating the folder fail. The save
    // must still return a project blob and write no settings file.
    const auto blocker = folder.getParentDirectory();
    // Creates the temporary directory itself, so the blocker file can be written inside it.
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));

    const auto blob = save (processor);

    EXPECT_GT (blob.getSize(), 0u);
    EXPECT_FALSE (file.exists());
}

// Hosts may save and restore on a thread of their own.
TEST (ProjectStateThreadTest, ASaveAndARestoreOnAHostThreadGoThroughTheMessageThread)
{
    RVL::PluginProcessor processor;
    const auto blob = blobOf (R"(<ZENTRA><PARAM id="0" value="77"/></ZENTRA>)");
    juce::MemoryBlock saved;
    std::atomic<bool> finished { false };

    // The host thread's calls must be served on the message thread, which here is the test thread,
    // so they finish only while it pumps below.
    std::thread host ([&]
                      {
                          restore (processor, blob);
                          processor.getStateInformation (saved);
                          finished = true;
                      });

    // Pumps messages on this thread until the host thread reports that both calls are done.
    EXPECT_TRUE (pumpUntil ([&] { return finished.load(); }));
    host.join();

    EXPECT_EQ (valueOf (processor, "0"), 77.0f);

    // The full tree, not the fallback.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // A PORT of 21 is expected in the saved tree, which shows that the full state was written.
    EXPECT_EQ (xml->getIntAttribute ("PORT"), 21);
}

TEST (ProjectStateThreadTest, AHostThreadDoesNotWaitForeverForABusyMessageThread)
{
    RVL::PluginProcessor processor;
    // Parameter 1 is set to 66 beforehand, so the saved blob can be checked for it later.
    setValue (processor, "1", 66.0f);
    const auto blob = blobOf (R"(<ZENTRA><PARAM id="0" value="77"/></ZENTRA>)");
    juce::MemoryBlock saved;

    // The message thread is held in join() for as long as the host thread runs.
    const auto start = juce::Time::getMillisecondCounter();
    std::thread host ([&]
                      {
                          restore (processor, blob);
                          processor.getStateInformation (saved);
                      });
    host.join();
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    // The message thread cannot serve either call while it waits in join, so the host thread must
    // stop waiting. Three times messageThreadWaitMs bounds both calls with room to spare.
    EXPECT_LT (elapsed, (juce::uint32) (3 * RVL::PluginProcessor::messageThreadWaitMs));
    // The restore has not landed yet, so parameter 0 keeps its default of 0.
    EXPECT_EQ (valueOf (processor, "0"), 0.0f);

    // The saved blob still holds every parameter.
    RVL::PluginProcessor other;
    // Restoring into a second instance proves the blob saved during the wait still carries
    // parameter 1.
    restore (other, saved);
    EXPECT_EQ (valueOf (other, "1"), 66.0f);

    // The restore lands once the message thread is free again.
    EXPECT_TRUE (pumpUntil ([&] { return valueOf (processor, "0") == 77.0f; }));
}

class RestoreWithUnitTest : public ::testing::Test
{
protected:
    RestoreWithUnitTest()
    {
        // The unit must be running before the processor is built, because the processor gets the
        // unit's HTTP port through the environment.
        EXPECT_TRUE (unit.start()) << unit.getError();
        // The variable is set only around the construction on the next line and is removed right
        // after it.
        setenv ("RVL_DEVICE_HTTP_PORT", juce::String (unit.getHttpPort()).toRawUTF8(), 1);
        processor = std::make_unique<RVL::PluginProcessor>();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        // Each test in the fixture reaches the simulated unit through this address.
        processor->apvts.state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
    }

    // The project is restored while a unit with the given serial is connected.
    void restoreWhileConnectedTo (const juce::String& serial)
    {
        auto& state = processor->apvts.state;
        state.setProperty (Ids::SERIAL, serial, nullptr);
        // Serial, port and connection flag together describe a connected unit. The restore then
        // compares this serial with the project's ZX26000001.
        state.setProperty (Ids::DEVICE_PORT, 4000, nullptr);
        state.setProperty (Ids::CONNECTION, true, nullptr);
        restore (*processor, project);
    }

    // The unit connected is the simulated one, whose reports have been applied (after the
    // reconnect that its address started has settled).
    void followTheUnitsReports()
    {
        // Gives the reconnect 1500 ms to settle before the state is set by hand, so the reconnect
        // cannot overwrite that state.
        pumpFor (1500);
        auto& state = processor->apvts.state;
        state.setProperty (Ids::SERIAL, juce::String (unit.getConfig().serial), nullptr);
        state.setProperty (Ids::DEVICE_PORT, 4000, nullptr);
        state.setProperty (Ids::CONNECTION, true, nullptr);
        // Storing a knob report here applies it, which clears PLUGIN_INIT. The assertion below
        // checks that this happened.
        state.setProperty (Ids::UDP_JSON_DATA_KNOBS, R"({"knobs":[[100,0,0,0,0],[50,0,0,0,0]]})", nullptr);
        pumpFor (100);
        ASSERT_FALSE ((bool) state[Ids::PLUGIN_INIT]);
        // Clears what the unit has received so far, so idsSent reflects only what a later restore
        // sends.
        unit.getRequests().clear();
    }

    // Collects the distinct parameter ids across all recorded knob requests, so a value sent twice
    // counts once.
    std::set<std::string> idsSent()
    {
        std::set<std::string> ids;

        for (const auto& [id, value] : KnobRequests::allPairs (unit.getRequests()))
            ids.insert (id);

        return ids;
    }

    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };
    std::unique_ptr<RVL::PluginProcessor> processor;
    // The project names serial ZX26000001 and sets parameter 0 to 20 and parameter 5 to 1.
    const juce::MemoryBlock project = blobOf (R"(<ZENTRA SERIAL="ZX26000001" DEVICE_IP="127.0.0.1"><PARAM id="0" value="20"/><PARAM id="5" value="1"/></ZENTRA>)");
};

TEST_F (RestoreWithUnitTest, RestoredWhileItsUnitIsConnectedTheValuesGoToTheUnitAtOnce)
{
    restoreWhileConnectedTo ("ZX26000001");

    // All 20 ids reaching the unit shows the whole project was sent, not only its two values.
    // Parameter 5's value of 1 travels as 255.
    ASSERT_TRUE (pumpUntil ([&] { return idsSent().size() == 20; }));
    EXPECT_TRUE (KnobRequests::received (unit.getRequests(), "0", "20"));
    EXPECT_TRUE (KnobRequests::received (unit.getRequests(), "5", "255"));
}

TEST_F (RestoreWithUnitTest, RestoredWhileAnotherUnitIsConnectedNothingIsSent)
{
    // The connected unit's serial differs from the project's, so nothing may reach the unit within
    // 300 ms.
    restoreWhileConnectedTo ("ZX26009999");
    pumpFor (300);

    EXPECT_TRUE (idsSent().empty());
}

// Dual Mono in a project resends Mode for a project of the unit's own, not for another's.
TEST_F (RestoreWithUnitTest, AProjectOfAnotherUnitNeverSendsItsValuesToTheUnitConnected)
{
    const std::pair<const char*, std::pair<const char*, float>> projects[] = {
        { R"(<ZENTRA SERIAL="ZX26000099" DEVICE_IP="127.0.0.1"><PARAM id="0" value="20"/><PARAM id="5" value="1"/></ZENTRA>)", { "0", 20.0f } },
        { R"(<ZENTRA SERIAL="ZX26000099" DEVICE_IP="127.0.0.1"><PARAM id="22" value="1"/><PARAM id="10" value="4"/></ZENTRA>)", { "10", 4.0f } },
    };

    for (const auto& [project, restoredValue] : projects)
    {
        SCOPED_TRACE (project);
        // Runs before each project, so every project starts from a connected unit whose reports
        // are in force and an empty request list.
        ASSERT_NO_FATAL_FAILURE (followTheUnitsReports());

        restore (*processor, blobOf (project));
        pumpFor (300);

        EXPECT_TRUE (idsSent().empty());
        // The project's value still lands locally: 20 for parameter 0 in the first project and 4
        // for parameter 10 in the second.
        EXPECT_EQ (valueOf (*processor, restoredValue.first), restoredValue.second);
    }
}

// A Dual Mono project whose channel-2 values differ from channel 1's.
const std::pair<const char*, float> dualMonoProject[] = {
    { "0", 100.0f }, { "1", 101.0f }, { "2", 102.0f }, { "3", 103.0f }, { "8", 104.0f }, { "11", 105.0f }, { "12", 106.0f },
    { "22", 1.0f },  { "15", 11.0f }, { "16", 12.0f }, { "17", 13.0f }, { "18", 14.0f }, { "19", 15.0f }, { "20", 16.0f },
    { "21", 17.0f }, { "10", 3.0f },
};

TEST_F (RestoreWithUnitTest, ADualMonoProjectComesBackWithItsOwnChannelTwoValues)
{
    juce::MemoryBlock saved;
    {
        // The source exists only inside this block, so it is destroyed before the restored
        // instances are made.
        RVL::PluginProcessor source;

        for (const auto& [id, value] : dualMonoProject)
            setValue (source, id, value);

        // The project carries the simulated unit's serial, so restoring it while that unit is
        // connected sends its values.
        source.apvts.state.setProperty (Ids::SERIAL, juce::String (unit.getConfig().serial), nullptr);
        saved = save (source);
    }

    // Each pass builds a new processor against the unit's port and clears the recorded requests.
    // The first pass restores without a connection, the second with one.
    for (const auto withUnit : { false, true })
    {
        SCOPED_TRACE (withUnit ? "with its unit" : "without a unit");
        setenv ("RVL_DEVICE_HTTP_PORT", juce::String (unit.getHttpPort()).toRawUTF8(), 1);
        processor = std::make_unique<RVL::PluginProcessor>();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        unit.getRequests().clear();

        if (withUnit)
        {
            auto& state = processor->apvts.state;
            state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
            state.setProperty (Ids::SERIAL, juce::String (unit.getConfig().serial), nullptr);
            state.setProperty (Ids::DEVICE_PORT, 4000, nullptr);
            state.setProperty (Ids::CONNECTION, true, nullptr);
        }

        restore (*processor, saved);

        for (const auto& [id, value] : dualMonoProject)
            EXPECT_EQ (valueOf (*processor, id), value) << id;

        if (! withUnit)
            continue;

        // The unit ends with exactly the project's values (Mode with its Dual Mono offset).
        ASSERT_TRUE (pumpUntil ([&] { return idsSent().size() == 20; }));
        // Pumping a little longer after the 20 ids arrive lets any later request land, so a late
        // overwrite would show in the checks below.
        pumpFor (200);

        for (const auto& [id, value] : dualMonoProject)
            EXPECT_EQ (unit.getState().getKnob (juce::String (id).getIntValue()), (int) value + (juce::String (id) == "10" ? 12 : 0)) << id;
    }
}

// A unit whose serial holds a control character: the serial reaches the state tree as a
// saved project can hold it, and a project saved while that unit is connected gives every
// value back in a fresh instance.
TEST (ProjectStateTest, AProjectSavedWithAControlCharacterInTheUnitsSerialLoadsAgain)
{
    SimUnit::UnitConfig config;
    // The serial holds a control character between its prefix and its number.
    config.serial = std::string ("ZX26") + '\x01' + "00001";
    SimUnit::SimulatedUnit unit (config);
    ASSERT_TRUE (unit.start()) << unit.getError();

    setenv ("RVL_DEVICE_HTTP_PORT", juce::String (unit.getHttpPort()).toRawUTF8(), 1);
    RVL::PluginProcessor original;
    unsetenv ("RVL_DEVICE_HTTP_PORT");
    original.apvts.state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
    // Waits until the processor has taken the serial from the unit; only the prefix is compared.
    ASSERT_TRUE (pumpUntil ([&] { return original.apvts.state[Ids::SERIAL].toString().startsWith ("ZX26"); }));

    for (const auto& [id, value] : startValues)
        setValue (original, id, value);

    const auto project = save (original);
    std::map<juce::String, float> saved;

    // Records every ranged parameter, not just the four that were set, so the fresh instance must
    // match across the board.
    for (auto* parameter : original.getParameters())
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            saved[withId->paramID] = valueOf (original, withId->paramID);

    RVL::PluginProcessor fresh;
    restore (fresh, project);

    for (const auto& [id, value] : saved)
        EXPECT_EQ (valueOf (fresh, id), value) << id;

    for (const auto& [id, value] : startValues)
        EXPECT_EQ (valueOf (fresh, id), value) << id;
}
} // namespace
