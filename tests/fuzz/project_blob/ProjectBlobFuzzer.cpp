// Hands each input to the processor as the project state a host restores.

#include "FuzzEnvironment.h"

#include "core/PluginProcessor.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace
{
RVL::PluginProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    processor = &FuzzEnvironment::start<RVL::PluginProcessor>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    processor->setStateInformation (data, (int) size);
    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
