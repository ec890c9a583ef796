// Feeds each input to the processor as a report datagram from its unit: the bytes become
// text as the report receiver makes it, and the processor decodes and applies it.

#include "FuzzEnvironment.h"

#include "core/PluginProcessor.h"
#include "core/UDPReceiver.h"
#include "state/StateIdentifiers.h"

#include <cstddef>
#include <cstdint>

namespace
{
// An address nothing listens on inside the fuzzer's private network.
const juce::String unitAddress { "127.0.0.2" };

RVL::PluginProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    processor = &FuzzEnvironment::start<RVL::PluginProcessor>();
    processor->apvts.state.setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    processor->handleDeviceJson (RVL::UDPReceiver::reportText (reinterpret_cast<const char*> (data), size), unitAddress);
    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
