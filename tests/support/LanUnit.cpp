/*
 * Starts simulated units inside a host of the virtual LAN and gathers the device link's log text.
 */
#include "support/LanUnit.h"

#include <juce_core/juce_core.h>

std::unique_ptr<SimUnit::SimulatedUnit> LanUnit::start (VirtualLan& lan, int host, const std::string& address,
                                                        const std::string& serial, const std::string& broadcastAddress)
{
    SimUnit::UnitConfig config;
    config.bindAddress = address;
    config.serial = serial;
    config.httpPort = httpPort;
    config.discoveryPort = 4029;
    config.broadcastAddress = broadcastAddress;

    auto unit = std::make_unique<SimUnit::SimulatedUnit> (config);
    bool started = false;
    // Starting inside the host puts the unit's sockets in that host's network; after a failed
    // start the unit is destroyed and nullptr returned.
    lan.inside (host, [&] { started = unit->start(); });
    return started ? std::move (unit) : nullptr;
}

juce::String loggedText (const juce::String& subfolder)
{
    juce::String text;

    // Joins every .txt file of the subfolder under XDG_DATA_HOME in listing order; a missing
    // folder gives an empty text.
    for (const auto& file : juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                                .getChildFile ("Ravolt Tonwerke")
                                .getChildFile (subfolder)
                                .findChildFiles (juce::File::findFiles, false, "*.txt"))
        text << file.loadFileAsString();

    return text;
}
