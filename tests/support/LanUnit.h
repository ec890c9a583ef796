#pragma once

#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// Simulated units for the device link's tests and benchmarks, each started inside a host of
// a VirtualLan: HTTP on httpPort, discovery answers on port 4029 to its own address and to
// the subnet's broadcast address (when one is given), no reports, no announcements.
struct LanUnit
{
    static constexpr int httpPort = 8080;

    // The unit, or nullptr when it could not be started.
    static std::unique_ptr<SimUnit::SimulatedUnit> start (VirtualLan& lan, int host, const std::string& address,
                                                          const std::string& serial, const std::string& broadcastAddress = {});
};

// Everything the device link logged so far into one subfolder of the log folder.
juce::String loggedText (const juce::String& subfolder);
