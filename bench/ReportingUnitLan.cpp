/*
 * Builds one subnet with a host for the simulated unit, starts the unit inside that host and
 * passes its HTTP port on through an environment variable. ok() checks the setup, silenceUnit()
 * switches two faults on inside the same host, and projectNamingTheUnit() wraps the unit's serial
 * and address as saved state.
 */
#include "ReportingUnitLan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <string>

ReportingUnitLan::ReportingUnitLan()
{
    lan.addSubnet ("10.61.1.1/24");
    unitHost = lan.addHost (0, std::string (unitAddress) + "/24");

    SimUnit::UnitConfig config;
    config.bindAddress = unitAddress;
    config.serial = unitSerial;
    config.httpPort = httpPort;
    config.discoveryPort = 4029;
    config.broadcastAddress = "10.61.1.255";
    config.reportTarget = "10.61.1.1";
    config.reportPort = 50505;

    unit = std::make_unique<SimUnit::SimulatedUnit> (config);
    // The unit starts inside its host so it binds there; if it fails, started stays false and ok()
    // reports it.
    lan.inside (unitHost, [this] { started = unit->start(); });
    setenv ("RVL_DEVICE_HTTP_PORT", std::to_string (httpPort).c_str(), 1);
}

ReportingUnitLan::~ReportingUnitLan() = default;

bool ReportingUnitLan::ok() const
{
    if (home.isReady() && lan.ok() && started)
        return true;

    std::printf ("cannot set up the home folder, the network or the unit: %s %s\n", lan.error().c_str(), unit->getError().c_str());
    return false;
}

void ReportingUnitLan::silenceUnit()
{
    // The faults are switched inside the unit's host, as at start.
    lan.inside (unitHost, [this]
                {
                    unit->setFault (SimUnit::Fault::silentConnect, true);
                    unit->setFault (SimUnit::Fault::reportsStopped, true);
                });
}

juce::MemoryBlock ReportingUnitLan::projectNamingTheUnit()
{
    juce::MemoryBlock project;
    // The blob takes JUCE's binary XML form, which setStateInformation reads back.
    juce::AudioProcessor::copyXmlToBinary (
        *juce::parseXML ("<ZENTRA SERIAL=\"" + juce::String (unitSerial) + "\" DEVICE_IP=\"" + juce::String (unitAddress) + "\"/>"), project);
    return project;
}
