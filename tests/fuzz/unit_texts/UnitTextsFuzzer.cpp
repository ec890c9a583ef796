// The unit's texts on their way into the state tree, and the project the plug-in then saves.
// Each input is split at its first two zero bytes into the unit's "/dinfo" page (served raw,
// status line and headers included), a discovery answer and a report datagram. The serial
// the page names lands in SERIAL as the unit search publishes it, the answer goes through the
// probe's own handling, the report text is stored as the receiver stores its parts. The
// project saved from that tree must then read back as well-formed XML within bounds: a
// project the plug-in writes always loads again.

#include "FuzzEnvironment.h"

#include "core/PluginProcessor.h"
#include "core/UDPReceiver.h"
#include "platform/BoundedXml.h"
#include "rvl_device_finder/DeviceFinder.h"
#include "state/StateIdentifiers.h"
#include "support/FixedPageServer.h"
#include "support/TreeOwner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
const std::string unitAddress { "127.0.0.1" };
constexpr int httpPort = 8080;

struct UnitTexts
{
    UnitTexts()
    {
        auto& state = processor.apvts.state;
        state.setProperty (Ids::HTTP_PORT, httpPort, nullptr);
        tcpIp = std::make_unique<RVL::TcpIp> ("ZENTRA", state);
        broadcast = std::make_unique<RVL::Broadcast> ("ZENTRA", owner.publisher());
        finder = std::make_unique<RVL::DeviceFinder> (*tcpIp, *broadcast, state);
    }

    RVL::PluginProcessor processor;
    TreeOwner owner { processor.apvts.state };
    std::unique_ptr<RVL::TcpIp> tcpIp;
    std::unique_ptr<RVL::Broadcast> broadcast;
    std::unique_ptr<RVL::DeviceFinder> finder;
};

UnitTexts* unit = nullptr;

void requireProjectLoadsAgain()
{
    juce::MemoryBlock project;
    unit->processor.getStateInformation (project);

    if (project.getSize() <= 8
        || BoundedXml::parse (juce::addBytesToPointer (project.getData(), 8), project.getSize() - 8) == nullptr)
        std::abort();
}

// The next part of the input, up to its next zero byte (or its end).
std::string takePart (const char*& bytes, const char* end)
{
    const auto* zero = std::find (bytes, end, '\0');
    std::string part (bytes, zero);
    bytes = zero == end ? end : zero + 1;
    return part;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    unit = &FuzzEnvironment::start<UnitTexts>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto* end = bytes + size;
    const auto page = takePart (bytes, end);
    const auto answer = takePart (bytes, end);
    const auto report = takePart (bytes, end);

    auto& state = unit->processor.apvts.state;

    // The answer of a first sweep: its serial becomes SERIAL.
    state.removeProperty (Ids::SERIAL, nullptr);
    {
        const juce::ScopedLock sl (unit->broadcast->listLock);
        unit->broadcast->unitCount = 0;
    }

    char received[RVL::Broadcast::maxAnswerBytes + 1] = {};
    std::memcpy (received, answer.data(), std::min<size_t> (answer.size(), RVL::Broadcast::maxAnswerBytes));
    unit->broadcast->takeAnswer (received, "127.0.0.3");

    // Stored whole: the receiver stores two parts of it, each within the text.
    state.setProperty (Ids::UDP_JSON_DATA_COMP, RVL::UDPReceiver::reportText (report.data(), report.size()), nullptr);
    FuzzEnvironment::dispatchPendingMessages();
    requireProjectLoadsAgain();

    // The serial the unit's page names, as the unit search publishes it.
    {
        const FixedPageServer server (unitAddress, httpPort, { { "/dinfo", page } });

        if (!server.ok())
            std::abort();

        state.setProperty (Ids::SERIAL, unit->finder->GetSerialFromDevice (unitAddress), nullptr);
    }

    requireProjectLoadsAgain();
    return 0;
}
