/*
 * Builds the test network on a VirtualLan and starts simulated units and discovery answerers, each
 * in a host namespace of its own. addUnit and addRoutedUnit first make a host, then startUnit
 * configures the unit and starts it inside that host, so its sockets belong there. unitHosts grows
 * in step with units, which lets setFault find a unit's host by its position. A failed step
 * records its text in failure and returns nullptr, leaving ok() and error() to report it.
 */
#include "support/UnitLan.h"

std::string UnitLan::addressOn (int subnet, int last)
{
    return "10.61." + std::to_string (subnet + 1) + "." + std::to_string (last);
}

// VirtualLan numbers bridges from 0 in call order, so i matches the bridge number only when this
// is the first call that adds subnets.
void UnitLan::addSubnets (int count)
{
    for (int i = 0; i < count; ++i)
        lan.addSubnet (addressOn (i, 1) + "/24");
}

// Returns the VirtualLan host number, which is not the subnet number and not the address's last
// part.
int UnitLan::addHost (int subnet, int last)
{
    return lan.addHost (subnet, addressOn (subnet, last) + "/24");
}

// Octet .255 of the same /24 is the subnet's broadcast address, which the unit also answers on.
SimUnit::SimulatedUnit* UnitLan::addUnit (int subnet, int last, const std::string& serial)
{
    return startUnit (addHost (subnet, last), addressOn (subnet, last), serial, addressOn (subnet, 255));
}

// An empty broadcast address, since a routed host sits on no subnet.
SimUnit::SimulatedUnit* UnitLan::addRoutedUnit (const std::string& address, const std::string& serial)
{
    return startUnit (lan.addRoutedHost (address), address, serial, {});
}

// Units are matched by pointer; a unit not in units is ignored.
void UnitLan::setFault (SimUnit::SimulatedUnit& unit, SimUnit::Fault fault)
{
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].get() == &unit)
            lan.inside (unitHosts[i], [&] { unit.setFault (fault, true); });
}

std::unique_ptr<DiscoveryAnswerer> UnitLan::addAnswerer (int subnet, int last, const std::vector<std::string>& answers, int rounds,
                                                   int roundGapMs)
{
    std::unique_ptr<DiscoveryAnswerer> answerer;
    // Built inside the host so its sockets live there; if the host cannot be entered the lambda
    // never runs and answerer stays null, hence the null check.
    lan.inside (addHost (subnet, last),
                [&] {
                    answerer = std::make_unique<DiscoveryAnswerer> (addressOn (subnet, last), addressOn (subnet, 255), answers, rounds,
                                                                    roundGapMs);
                });

    if (answerer == nullptr || ! answerer->ok())
    {
        failure = "answerer " + addressOn (subnet, last) + " could not be set up";
        return nullptr;
    }

    return answerer;
}

SimUnit::SimulatedUnit* UnitLan::startUnit (int host, const std::string& address, const std::string& serial,
                                            const std::string& broadcastAddress)
{
    SimUnit::UnitConfig config;
    config.bindAddress = address;
    config.serial = serial;
    config.httpPort = httpPort;
    config.discoveryPort = 4029;
    config.broadcastAddress = broadcastAddress;
    config.reportPort = reportPort;
    config.reportsPerSecond = 0;

    auto unit = std::make_unique<SimUnit::SimulatedUnit> (config);
    bool started = false;
    // If the host cannot be entered, started stays false and the unit is dropped.
    lan.inside (host, [&] { started = unit->start(); });

    if (! started)
    {
        failure = "unit " + address + ": " + unit->getError();
        return nullptr;
    }

    // Both vectors are pushed together so unitHosts[i] stays the host of units[i].
    units.push_back (std::move (unit));
    unitHosts.push_back (host);
    return units.back().get();
}

// Concatenates every .txt file directly inside the subfolder under XDG_DATA_HOME, not recursing;
// empty when there is none.
juce::String loggedText (const juce::String& subfolder)
{
    juce::String text;

    for (const auto& file : juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                                .getChildFile ("Ravolt Tonwerke")
                                .getChildFile (subfolder)
                                .findChildFiles (juce::File::findFiles, false, "*.txt"))
        text << file.loadFileAsString();

    return text;
}
