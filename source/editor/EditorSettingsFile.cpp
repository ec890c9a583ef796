#include "editor/EditorSettingsFile.h"

#include "platform/BoundedNumber.h"
#include "platform/BoundedXml.h"
#include "platform/RegularFile.h"
#include "platform/UserFolders.h"

namespace
{
const juce::String fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };
const juce::String scaleFactorKey { "scaleFactor" };
constexpr int millisecondsBeforeSaving = 3000;

juce::File settingsFileIn (const juce::File& folder)
{
    return folder.getChildFile ("Zentravox").getChildFile ("Zentravox.settings");
}

#if JUCE_WINDOWS
// Whether a file can be made in the folder, which is what JUCE's own rule asks of the
// all-users settings folder.
bool canWriteIn (const juce::File& folder)
{
    if (folder.createDirectory().failed())
        return false;

    const juce::TemporaryFile probe (folder.getChildFile ("probe"));
    return juce::FileOutputStream (probe.getFile()).openedOk();
}
#endif
} // namespace

EditorSettingsFile::EditorSettingsFile (juce::File fileToUse) : file (std::move (fileToUse))
{
    if (! load())
        save();
}

EditorSettingsFile::~EditorSettingsFile()
{
    if (isTimerRunning())
    {
        stopTimer();
        save();
    }
}

// The settings are common to all users. On Windows they are kept in the all-users
// application-data folder when the user may write there, else in the user's own. JUCE keeps
// the all-users file of a Linux program in /var, which only the administrator may write;
// there the settings live in the user's XDG configuration folder instead, and without one,
// nowhere.
juce::File EditorSettingsFile::defaultFile()
{
   #if JUCE_WINDOWS
    const auto common = settingsFileIn (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));

    if (canWriteIn (common.getParentDirectory()))
        return common;
   #endif

    const auto base = UserFolders::roamingAppData();
    return base.empty() ? juce::File() : settingsFileIn (juce::File (base));
}

void EditorSettingsFile::setScaleFactor (double scale)
{
    if (scaleFactor == scale)
        return;

    scaleFactor = scale;
    startTimer (millisecondsBeforeSaving);
}

void EditorSettingsFile::timerCallback()
{
    stopTimer();
    save();
}

bool EditorSettingsFile::load()
{
    if (file == juce::File() || ! file.exists())
        return true;

    const auto bytes = RegularFile::read (file.getFullPathName().toStdString(), maxFileBytes);

    if (! bytes.has_value())
        return false;

    const auto xml = BoundedXml::parse (bytes->data(), bytes->size());

    if (xml == nullptr || xml->getTagName() != fileTag)
        return false;

    for (const auto* value : xml->getChildWithTagNameIterator (valueTag))
    {
        if (value->getStringAttribute (nameAttribute) != scaleFactorKey)
            continue;

        if (! value->hasAttribute (valueAttribute))
            return false;

        scaleFactor = BoundedNumber::read (value->getStringAttribute (valueAttribute));

        if (! scaleFactor.has_value())
            return false;
    }

    return true;
}

// Written next to the file and renamed over it (juce::XmlElement::writeTo), so a failed
// write leaves the earlier file as it was, and whatever stood in the file's place (a pipe, a
// link) is replaced, not written into.
void EditorSettingsFile::save() const
{
    if (file == juce::File() || file.getParentDirectory().createDirectory().failed())
        return;

    juce::XmlElement document (fileTag);

    if (scaleFactor.has_value())
    {
        auto* value = document.createNewChildElement (valueTag);
        value->setAttribute (nameAttribute, scaleFactorKey);
        value->setAttribute (valueAttribute, juce::var (*scaleFactor).toString());
    }

    document.writeTo (file);
}
