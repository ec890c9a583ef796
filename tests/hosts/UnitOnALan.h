#pragma once

#include "support/DatagramSender.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <chrono>
#include <memory>
#include <string>

// A private network with one simulated unit on it that a plug-in finds by itself (its HTTP
// port goes to the plug-in through RVL_DEVICE_HTTP_PORT). Made before the plug-in, so that
// every thread the plug-in starts lives in this network. The unit reports Attack (knob 0)
// as 100.
class UnitOnALan
{
public:
    // knobApplyDelay: how long after answering a knob request the unit applies it.
    explicit UnitOnALan (std::chrono::milliseconds knobApplyDelay = std::chrono::milliseconds (0));

    bool ok() const                  { return failure.empty(); }
    const std::string& error() const { return failure; }

    // From now on only the test speaks for the unit: its own reports stop, and the payload
    // goes out from the unit's address to the plug-in's report port.
    bool sendReport (const std::string& payload);

    SimUnit::SimulatedUnit& simulatedUnit() { return *unit; }

    static constexpr int httpPort = 8080;

private:
    VirtualLan lan;
    int unitHost = -1;
    std::unique_ptr<SimUnit::SimulatedUnit> unit;
    std::unique_ptr<DatagramSender> fromUnit;
    std::string failure;
};
