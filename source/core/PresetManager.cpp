#include "core/PresetManager.h"

#include "platform/BoundedNumber.h"
#include "platform/BoundedXml.h"
#include "platform/PathLimits.h"
#include "platform/RealPath.h"
#include "platform/RegularFile.h"
#include "platform/UserFolders.h"
#include "state/StateIdentifiers.h"

#include <cmath>

namespace Service
{
namespace
{
// A preset is a few kilobytes; anything far larger is not one of ours and is not parsed.
constexpr size_t maxPresetFileBytes = 1024 * 1024;

juce::File presetFolderFor (const juce::String& companyFolderName, const juce::String& productFolderName)
{
    const auto documents = UserFolders::documents();

    // Without a documents folder there is no place of the user's to keep presets in.
    if (documents.empty())
        return {};

    return juce::File (documents)
        .getChildFile (companyFolderName)
        .getChildFile (productFolderName)
        .getChildFile ("Presets");
}

// The length of a text as the system's path limits count it.
int pathLength (const juce::String& text)
{
    return PathLimits::lengthOf (text.toStdString());
}

// A preset file is written beside its place under a name of this form and length first.
constexpr int temporaryNameLength = 14;

juce::String temporaryName()
{
    return "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8) + ".part";
}

// Windows opens a device instead of a file for these names, in any folder and with any
// extension: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9.
bool isDeviceName (const juce::String& step)
{
    const auto base = step.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;

    return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// A name may only address a file below the preset folder and must fit the file system: no
// absolute or home-relative path, no empty, "." or ".." step, no backslash (a folder
// separator on other systems), no control characters, and no step longer than a file name
// can be. Preset folders move between systems, so what would leave the folder or name a
// device on Windows is refused everywhere: no ":" (a drive, as in "C:x", or a stream, as in
// "a:stream") and no device name. Returns why the name cannot be used, or an empty text.
juce::String whyNameDoesNotFit (const juce::String& name, const juce::String& extension)
{
    if (name.isEmpty())
        return "A preset needs a name.";

    if (name.startsWithChar ('~'))
        return "A preset name cannot begin with \"~\".";

    if (name.containsChar ('\\'))
        return "A preset name cannot contain \"\\\".";

    for (auto character : name)
        if (character < ' ' || character == 0x7f)
            return "A preset name cannot contain control characters.";

    if (name.containsChar (':'))
        return "A preset name cannot contain \":\".";

    const auto steps = juce::StringArray::fromTokens (name, "/", {});

    for (const auto& step : steps)
    {
        if (step.isEmpty() || step == "." || step == "..")
            return "A preset name cannot contain empty, \".\" or \"..\" folder names.";

        if (isDeviceName (step))
            return "A preset name cannot use a device name such as \"NUL\" or \"COM1\".";
    }

    for (int index = 0; index < steps.size(); ++index)
    {
        const auto fileName = index == steps.size() - 1 ? steps[index] + "." + extension : steps[index];

        if (pathLength (fileName) > PathLimits::maxNameLength)
            return "The preset name is too long: a file or folder name can hold at most "
                   + juce::String (PathLimits::maxNameLength) + " " + PathLimits::unit + ", with \"." + extension + "\".";
    }

    return {};
}

// The whole path must fit as well, under the file's own name and under the temporary one it
// is first written as. A folder on the way then has a path short enough to be made too (on
// Windows at most MAX_PATH less 12 characters).
juce::String whyPathDoesNotFit (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto longestName = juce::jmax (pathLength (file.getFileName()), temporaryNameLength);

    if (pathLength (folder.getFullPathName()) + 1 + longestName > PathLimits::maxFilePathLength)
        return "The preset name is too long for the presets folder: a file's whole path can hold at most "
               + juce::String (PathLimits::maxFilePathLength) + " " + PathLimits::unit + ".";

    return {};
}

bool isUnautomatable (const juce::ValueTree& child, juce::AudioProcessorValueTreeState& parameterState)
{
    if (! child.hasType ("PARAM"))
        return false;

    auto* parameter = parameterState.getParameter (child["id"].toString());
    return parameter != nullptr && ! parameter->isAutomatable();
}

// A value that is no finite number counts as missing: the parameter state then gives the
// parameter its default, as for a preset without that parameter. The parameter state takes a
// parameter's value from any child whose "id" names it, whatever the child's type, so every
// child's value is checked.
void removeValuesThatAreNoNumbers (juce::ValueTree& tree)
{
    for (auto child : tree)
        if (child.hasProperty ("value") && ! BoundedNumber::read (child["value"].toString()).has_value())
            child.removeProperty ("value", nullptr);
}

// The preset file's document element, when the file is a regular one within the size limit
// and holds well-formed XML within the parser's bounds.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    const auto bytes = RegularFile::read (file.getFullPathName().toStdString(), maxPresetFileBytes);

    if (! bytes.has_value())
        return {};

    return BoundedXml::parseWrittenByJuce (bytes->data(), bytes->size());
}

void removeExcludedChildren (juce::ValueTree& tree)
{
    for (auto index = tree.getNumChildren(); --index >= 0;)
        if (PresetManager::getExcludedChildTypes().contains (tree.getChild (index).getType()))
            tree.removeChild (index, nullptr);
}

// The file is written next to its final place under a short name that no preset listing
// matches and that fits the file system however long the preset's name is, flushed to disk,
// checked for its full length and only then renamed over the old file, so a failed write
// leaves the earlier preset as it was and no partial file behind.
juce::Result writeAtomically (const juce::XmlElement& xml, const juce::File& file)
{
    const auto text = xml.toString();
    const auto expectedBytes = (juce::int64) text.getNumBytesAsUTF8();
    const juce::TemporaryFile temporary (file, file.getSiblingFile (temporaryName()));
    const auto failed = [] (const juce::String& reason)
    {
        const auto why = reason.isEmpty() ? juce::String() : ": " + reason;
        return juce::Result::fail ("The preset file could not be written" + why + ".");
    };

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return failed (out.getStatus().getErrorMessage());

        out.setPosition (0);
        out.truncate();
        out.writeText (text, false, false, nullptr);
        out.flush();

        if (out.getStatus().failed())
            return failed (out.getStatus().getErrorMessage());
    }

    if (temporary.getFile().getSize() != expectedBytes || ! temporary.overwriteTargetFileWithTemporary())
        return failed ({});

    return juce::Result::ok();
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterState,
                              const juce::String& companyFolderName,
                              const juce::String& productFolderName,
                              ValueLoad valueLoad) :
    presetFolder (presetFolderFor (companyFolderName, productFolderName)),
    parameters (parameterState),
    loadValues (std::move (valueLoad))
{
    if (presetFolder != juce::File())
        presetFolder.createDirectory();

    auto& state = parameters.state;
    state.addListener (this);
    currentPreset.referTo (state.getPropertyAsValue (presetNameProperty, nullptr));

    if (! state.getChildWithName (Ids::DEVICE_IP_LIST).isValid())
        state.appendChild (juce::ValueTree (Ids::DEVICE_IP_LIST), nullptr);
}

PresetManager::~PresetManager()
{
    parameters.state.removeListener (this);
}

const juce::Array<juce::Identifier>& PresetManager::getExcludedProperties()
{
    static const juce::Array<juce::Identifier> properties {
        Ids::SERIAL,
        Ids::SERIAL_ALERT_WRONG_SERIAL,
        Ids::DEVICE_IP,
        Ids::DEVICE_PORT,
        Ids::SLAVE_CONNECTED_IP,
        Ids::SLAVE_INDEX,
        Ids::DEVICE_COUNT,
        Ids::DEVICE_CHECKER,
        Ids::DEVICE_FINDER,
        Ids::DEVICE_FINDER_RESULT,
        Ids::DEVICE_FINDER_SEARCHING,
        Ids::DEVICE_NAME,
        Ids::DEVICE_RVL_TYPE,
        Ids::CONNECTION,
        Ids::BROADCAST,
        Ids::BROADCAST_DOWN,
        Ids::SEARCHING_DEVICE_NUMBER,
        Ids::UDP_CONNECTED,
        Ids::UDP_CONNECTION_REASON,
        Ids::UDP_JSON_DATA,
        Ids::UDP_JSON_DATA_KNOBS,
        Ids::UDP_JSON_DATA_COMP,
        Ids::PLUGIN_INIT,
        Ids::MOUSE_DRAG,
        Ids::APPDATA_PATH,
        Ids::HTTP_PORT,
        Ids::MANUAL_OVERRIDE,
    };

    return properties;
}

const juce::Array<juce::Identifier>& PresetManager::getExcludedChildTypes()
{
    static const juce::Array<juce::Identifier> types { Ids::DEVICE_IP_LIST, Ids::SERIAL_ARRAY, Ids::DNAME_ARRAY };
    return types;
}

juce::Result PresetManager::savePreset (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (const auto reason = whyNameIsRefused (name); reason.isNotEmpty())
        return juce::Result::fail (reason);

    const auto file = getPresetFile (name);

    // The preset carries its own name; the running state takes it once the file is written.
    auto preset = parameters.copyState();
    preset.setProperty (presetNameProperty, name, nullptr);
    removeExcludedChildren (preset);

    for (const auto& property : getExcludedProperties())
        preset.removeProperty (property, nullptr);

    removeManualOverrides (preset);
    removeUnautomatableParameters (preset, parameters);

    const auto xml = preset.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The preset file could not be written.");

    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("The preset's folder could not be made: " + folder.getErrorMessage());

    if (const auto written = writeAtomically (*xml, file); written.failed())
        return written;

    // The name was checked while its file did not exist yet; a system may write a file that it
    // then cannot reach by the whole path (wine past MAX_PATH), which leaves a preset that is
    // neither listed nor loaded. Such a file is taken away again and the save fails.
    if (! getPresetFile (name).existsAsFile())
    {
        file.deleteFile();
        return juce::Result::fail ("The preset file could not be written: the system cannot reach it by its full path, "
                                   "which may be too long.");
    }

    currentPreset = name;
    return juce::Result::ok();
}

void PresetManager::loadPreset (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto xml = readPresetFile (getPresetFile (name));

    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    // The parameter state writes parameter values into its tree on a timer; its copy is
    // up to date, so the parameters that are kept come with their present values.
    const auto running = parameters.copyState();

    auto loaded = juce::ValueTree::fromXml (*xml);

    for (const auto& property : getExcludedProperties())
    {
        if (running.hasProperty (property))
            loaded.setProperty (property, running[property], nullptr);
        else
            loaded.removeProperty (property, nullptr);
    }

    removeValuesThatAreNoNumbers (loaded);
    removeExcludedChildren (loaded);
    removeManualOverrides (loaded);
    copyUnautomatableParameters (loaded, running, parameters);
    loaded.appendChild (takeFoundUnits(), nullptr);

    loadValues ([this, &loaded] { parameters.replaceState (loaded); });
    currentPreset = name;
}

// The found-units node itself moves into the new tree rather than a copy of it: whoever
// rebuilds the list, by a reference kept to the node or by looking the child up in the live
// state, then reaches the list that the state holds, however many loads have happened.
juce::ValueTree PresetManager::takeFoundUnits()
{
    auto& state = parameters.state;
    auto units = state.getChildWithName (Ids::DEVICE_IP_LIST);

    if (! units.isValid())
        return juce::ValueTree (Ids::DEVICE_IP_LIST);

    state.removeChild (units, nullptr);
    return units;
}

// Only what can be loaded by its name is listed: a regular file (not a link, a pipe or a
// device) whose name leads back to it. Links to folders are not followed, so the walk stays
// inside the preset folder.
juce::StringArray PresetManager::getAllPresets() const
{
    juce::StringArray names;

    if (presetFolder == juce::File())
        return names;

    for (const auto& entry : juce::RangedDirectoryIterator (presetFolder, true, "*." + presetExtension,
                                                            juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        const auto name = file.getRelativePathFrom (presetFolder)
                              .replaceCharacter (juce::File::getSeparatorChar(), '/')
                              .dropLastCharacters (presetExtension.length() + 1);

        if (RealPath::isRegularFile (file.getFullPathName().toStdString()) && getPresetFile (name) == file)
            names.add (name);
    }

    names.sortNatural();
    return names;
}

juce::File PresetManager::getPresetFile (const juce::String& name) const
{
    return whyNameIsRefused (name).isEmpty() ? presetFolder.getChildFile (name + "." + presetExtension) : juce::File();
}

// The name's file must resolve to a place inside the preset folder, whatever links lie on
// the way: nothing outside it is read, written or deleted through a preset name.
juce::String PresetManager::whyNameIsRefused (const juce::String& name) const
{
    if (presetFolder == juce::File())
        return "There is no presets folder: no documents folder was found.";

    if (auto reason = whyNameDoesNotFit (name, presetExtension); reason.isNotEmpty())
        return reason;

    const auto file = presetFolder.getChildFile (name + "." + presetExtension);

    // A file (or anything else but a folder) where a folder of the way should be.
    for (auto folder = file.getParentDirectory(); folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
        if (folder.exists() && ! folder.isDirectory())
            return "\"" + folder.getFullPathName() + "\" is a file, not a folder, so no preset can be kept in it.";

    if (auto reason = whyPathDoesNotFit (file); reason.isNotEmpty())
        return reason;

    if (! RealPath::isInside (file.getFullPathName().toStdString(), presetFolder.getFullPathName().toStdString()))
        return "The preset would lie outside the presets folder: a link on its way leads elsewhere.";

    return {};
}

// A unit report may have added an override child more than once in a hand-edited or damaged
// file, so every one of them goes, not just the first.
void PresetManager::removeManualOverrides (juce::ValueTree& tree)
{
    for (auto child : tree)
        for (auto index = child.getNumChildren(); --index >= 0;)
            if (child.getChild (index).hasType (Ids::MANUAL_OVERRIDE))
                child.removeChild (index, nullptr);
}

void PresetManager::removeUnautomatableParameters (juce::ValueTree& tree,
                                                   juce::AudioProcessorValueTreeState& parameterState)
{
    for (auto index = tree.getNumChildren(); --index >= 0;)
        if (isUnautomatable (tree.getChild (index), parameterState))
            tree.removeChild (index, nullptr);
}

void PresetManager::copyUnautomatableParameters (juce::ValueTree& loaded,
                                                 const juce::ValueTree& running,
                                                 juce::AudioProcessorValueTreeState& parameterState)
{
    for (const auto& child : running)
    {
        if (! isUnautomatable (child, parameterState))
            continue;

        loaded.removeChild (loaded.getChildWithProperty ("id", child["id"]), nullptr);
        loaded.appendChild (child.createCopy(), nullptr);
    }
}

// A new unit makes the current preset's name meaningless; the preset's values stay.
// Entries of the found-units list carry a DEVICE_IP of their own and are no reason.
void PresetManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == Ids::DEVICE_IP && tree == parameters.state)
        currentPreset = juce::String();
}

void PresetManager::valueTreeRedirected (juce::ValueTree& tree)
{
    currentPreset.referTo (tree.getPropertyAsValue (presetNameProperty, nullptr));
}
} // namespace Service
