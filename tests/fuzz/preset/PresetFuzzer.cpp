// Writes each input as a preset file in the preset folder and loads it from the panel's
// entry.

#include "FuzzEnvironment.h"

#include "core/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
const juce::String presetName { "fuzzed" };

RVL::PluginProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    processor = &FuzzEnvironment::start<RVL::PluginProcessor>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = processor->presetManager->getPresetFile (presetName);

    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
        std::abort();

    processor->presetManager->loadPreset (presetName);
    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
