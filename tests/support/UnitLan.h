#pragma once

#include "support/DiscoveryAnswerer.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

// A VirtualLan laid out for the device link's tests and benchmarks, with simulated units on
// it. Subnet n (from 0) is 10.61.<n+1>.0/24 with the computer at .1. Every unit runs in a
// host of its own: HTTP on httpPort, discovery answers on port 4029 (to its own address and,
// on a subnet, to the subnet's broadcast address), "/info" naming reportPort, no reports and
// no announcements. The units stop before the network goes.
class UnitLan
{
public:
    static constexpr int httpPort = 8080;
    static constexpr int reportPort = 50505;

    static std::string addressOn (int subnet, int last);

    void addSubnets (int count);

    // A new host on a subnet at .last, without anything running in it.
    int addHost (int subnet, int last);

    // A unit on a subnet at .last; nullptr when it could not be started (see error()).
    SimUnit::SimulatedUnit* addUnit (int subnet, int last, const std::string& serial);

    // A unit that the computer reaches only by a route to its address (no broadcast).
    SimUnit::SimulatedUnit* addRoutedUnit (const std::string& address, const std::string& serial);

    // Switches a fault of one of the units on, inside the unit's own namespace (a fault may
    // make the unit open its listener again).
    void setFault (SimUnit::SimulatedUnit& unit, SimUnit::Fault fault);

    // A host on a subnet at .last answering every probe with the given datagrams (see
    // DiscoveryAnswerer for the rounds); nullptr when it could not be set up.
    std::unique_ptr<DiscoveryAnswerer> addAnswerer (int subnet, int last, const std::vector<std::string>& answers, int rounds = 1,
                                                    int roundGapMs = 0);

    bool ok() const                  { return lan.ok() && failure.empty(); }
    std::string error() const        { return lan.ok() ? failure : lan.error(); }

    VirtualLan lan;
    std::vector<std::unique_ptr<SimUnit::SimulatedUnit>> units;

private:
    SimUnit::SimulatedUnit* startUnit (int host, const std::string& address, const std::string& serial, const std::string& broadcastAddress);

    std::vector<int> unitHosts; // the host of each unit, in the order of units
    std::string failure;
};

// Everything the device link logged so far into one subfolder of the log folder.
juce::String loggedText (const juce::String& subfolder);
