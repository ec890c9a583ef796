// Takes each input as the datagrams that answer one discovery probe, split at zero bytes (a
// datagram's text ends at its first zero anyway) and sent from a few addresses, and hands
// each to the probe's own answer handling as the probe receives it: the first
// Broadcast::maxAnswerBytes, zero-terminated. What it publishes of the records it makes is
// written into the state tree, as the processor writes it.
//
// The socket is left out: everything a probe reads goes through takeAnswer, and a probe on a
// socket listens half a second past its last answer, which would hold every input that long.

#include "FuzzEnvironment.h"

#include "rvl_broadcast/Broadcast.h"
#include "state/StateIdentifiers.h"
#include "support/TreeOwner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int maxDatagramsPerInput = 16;

struct Discovery
{
    juce::ValueTree state { juce::ValueTree ("ZENTRA").setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr) };
    TreeOwner owner { state };
    RVL::Broadcast broadcast { "ZENTRA", owner.publisher() };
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
    // Each input is a sweep of its own, with no serial known (none is passed to a sweep) and
    // no unit recorded yet.
    {
        const juce::ScopedLock sl (discovery->broadcast.listLock);
        discovery->broadcast.unitCount = 0;
    }

    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto* end = bytes + size;

    for (int datagram = 0; datagram < maxDatagramsPerInput && bytes < end; ++datagram)
    {
        const auto* zero = std::find (bytes, end, '\0');
        char received[RVL::Broadcast::maxAnswerBytes + 1] = {};
        std::memcpy (received, bytes, std::min<size_t> ((size_t) (zero - bytes), RVL::Broadcast::maxAnswerBytes));

        discovery->broadcast.takeAnswer (received, "127.0.0." + juce::String (1 + datagram % 4));
        bytes = zero == end ? end : zero + 1;
    }

    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
