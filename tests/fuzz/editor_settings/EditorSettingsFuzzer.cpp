// Writes each input as the editor settings file, reads it as a window does when it opens,
// and stores a new scale as a window does when it closes.

#include "FuzzEnvironment.h"

#include "editor/EditorSettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
juce::File* settingsFile = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    settingsFile = &FuzzEnvironment::start<juce::File>();
    *settingsFile = EditorSettingsFile::defaultFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! settingsFile->getParentDirectory().createDirectory() || ! settingsFile->replaceWithData (data, size))
        std::abort();

    {
        EditorSettingsFile settings (*settingsFile);
        settings.setScaleFactor (settings.getScaleFactor().value_or (1.0) + 0.25);
    }

    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
