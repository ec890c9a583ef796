// Serves each input as the unit's "/dinfo" and "/info" pages, raw (status line and headers
// included), and lets the unit check read the serial, the report port and the unit's
// identity from them.

#include "FuzzEnvironment.h"

#include "state/StateIdentifiers.h"
#include "rvl_device_finder/DeviceFinder.h"
#include "support/FixedPageServer.h"
#include "support/TreeOwner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
const std::string unitAddress { "127.0.0.1" };
constexpr int httpPort = 8080;

struct UnitCheck
{
    // The tree gets the name, address and port before TcpIp, Broadcast and DeviceFinder are made
    // from it; the finder takes the other two by reference, so they must exist first.
    UnitCheck()
    {
        state.setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr);
        state.setProperty (Ids::DEVICE_IP, juce::String (unitAddress), nullptr);
        state.setProperty (Ids::HTTP_PORT, httpPort, nullptr);
        tcpIp = std::make_unique<RVL::TcpIp> ("ZENTRA", state);
        broadcast = std::make_unique<RVL::Broadcast> ("ZENTRA", owner.publisher());
        finder = std::make_unique<RVL::DeviceFinder> (*tcpIp, *broadcast, state);
        tcpIp->setConnectedIp (unitAddress);
    }

    juce::ValueTree state { "ZENTRA" };
    // Declared after state because it is built from it.
    TreeOwner owner { state };
    std::unique_ptr<RVL::TcpIp> tcpIp;
    std::unique_ptr<RVL::Broadcast> broadcast;
    std::unique_ptr<RVL::DeviceFinder> finder;
};

UnitCheck* check = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    check = &FuzzEnvironment::start<UnitCheck>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string page (reinterpret_cast<const char*> (data), size);
    // Both paths serve the same input, so each check below reads the one page; the server lasts
    // until this input's run ends.
    const FixedPageServer server (unitAddress, httpPort, { { "/dinfo", page }, { "/info", page } });

    // If the server did not start, every check below would run without the input, so the run
    // stops.
    if (! server.ok())
        std::abort();

    check->finder->GetSerialFromDevice (unitAddress);
    // Collects what the port check finds; it is not applied to the tree here.
    RVL::StateChanges found;
    check->finder->GetPortFromDevice (unitAddress, found);
    // Compares against the identity read from the tree after the two reads above.
    check->finder->CheckRightDevice (RVL::DeviceFinder::Stored::fromTree (check->state));
    FuzzEnvironment::dispatchPendingMessages();
    return 0;
}
