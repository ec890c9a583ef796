// Writes each input as the editor settings file, reads it as a window does when it opens,
// and stores a new scale as a window does when it closes.

#include "FuzzEnvironment.h"

#include "editor/EditorSettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The settings file's place: in memory where the system offers a folder there, as every
// input is written and most are replaced, each time synced to the disk; else in the private
// home. A scale is stored there once at the start, so that JUCE's timer thread, which a
// change starts, is there before the teardown is registered and goes after it.
struct SettingsPlace
{
    SettingsPlace() { EditorSettingsFile (file).setScaleFactor (1.0); }
    ~SettingsPlace() { folder.deleteRecursively(); }

    const juce::File memory { "/dev/shm" };
    const juce::File folder = memory.isDirectory() ? memory.getNonexistentChildFile ("zvx-fuzz-settings", {}) : juce::File();
    const juce::File file = folder == juce::File() ? EditorSettingsFile::defaultFile() : folder.getChildFile ("Zentravox.settings");
};

const SettingsPlace* place = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    place = &FuzzEnvironment::start<SettingsPlace>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! place->file.replaceWithData (data, size))
        std::abort();

    {
        EditorSettingsFile settings (place->file);
        settings.setScaleFactor (settings.getScaleFactor().value_or (1.0) + 0.25);
    }

    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
