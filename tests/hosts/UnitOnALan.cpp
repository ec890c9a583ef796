/*
 * Builds a /24 virtual network with the computer at .1 and the unit at .10, starts a simulated
 * unit inside it, and lets a test take over the unit's reports. Any failure is kept for ok() and
 * error().
 */
#include "UnitOnALan.h"

namespace
{
const std::string computerAddress = "10.61.1.1";
const std::string unitAddress = "10.61.1.10";
constexpr int reportPort = 50505;
} // namespace

UnitOnALan::UnitOnALan (std::chrono::milliseconds knobApplyDelay)
{
    lan.addSubnet (computerAddress + "/24");
    unitHost = lan.addHost (0, unitAddress + "/24");

    if (! lan.ok())
    {
        // On a network failure unit stays null, so simulatedUnit and sendReport must not be used
        // while ok() is false.
        failure = lan.error();
        return;
    }

    SimUnit::UnitConfig config;
    config.bindAddress = unitAddress;
    config.serial = "ZX26000001";
    config.httpPort = httpPort;
    config.discoveryPort = 4029;
    config.broadcastAddress = "10.61.1.255";
    config.reportTarget = computerAddress;
    config.reportPort = reportPort;
    config.knobApplyDelay = knobApplyDelay;
    unit = std::make_unique<SimUnit::SimulatedUnit> (config);
    unit->getState().setKnob (0, 100);

    bool started = false;
    // The unit starts inside its host on the virtual network, so its sockets bind there.
    lan.inside (unitHost, [this, &started] { started = unit->start(); });

    if (! started)
        failure = unit->getError();
}

bool UnitOnALan::sendReport (const std::string& payload)
{
    // The first call stops the unit's own reports and creates the sender inside the unit's host,
    // so datagrams carry the unit's address; later calls reuse that sender.
    if (fromUnit == nullptr)
    {
        unit->setFault (SimUnit::Fault::reportsStopped, true);
        lan.inside (unitHost, [this] { fromUnit = std::make_unique<DatagramSender> (unitAddress); });
    }

    return fromUnit->sendTo (computerAddress, reportPort, payload);
}
