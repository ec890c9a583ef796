// Answers a discovery probe with each input, as a unit on the network would, and lets the
// probe read the answer.

#include "FuzzEnvironment.h"

#include "state/StateIdentifiers.h"
#include "rvl_broadcast/Broadcast.h"
#include "support/DiscoveryAnswerer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
constexpr int loopback = 0x7f000001;

struct Discovery
{
    juce::ValueTree state { juce::ValueTree ("ZENTRA").setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr) };
    RVL::Broadcast broadcast { "ZENTRA", state };
};

Discovery* discovery = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    discovery = &FuzzEnvironment::start<Discovery>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const DiscoveryAnswerer unit ("127.0.0.1", "127.255.255.255", { std::string (reinterpret_cast<const char*> (data), size) });

    if (! unit.ok())
        std::abort();

    RVL::Broadcast::BroadcastJob probe (discovery->broadcast, loopback, [] (bool, const juce::String&, const juce::String&) {});
    probe.runJob();
    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
