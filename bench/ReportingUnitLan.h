#pragma once

#include "support/PrivateHome.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <juce_events/juce_events.h>

#include <memory>

// What the processor benchmarks run against: a private home folder for the device link's
// log files and settings, and a private virtual network with one simulated unit at
// unitAddress that answers discovery and reports 20 times a second to the computer at
// 10.61.1.1. The unit's HTTP port is handed to processors made afterwards through
// RVL_DEVICE_HTTP_PORT. Made on the main thread; JUCE runs while it lives.
class ReportingUnitLan
{
public:
    ReportingUnitLan();
    ~ReportingUnitLan();

    // Whether the network and the unit are up; prints what failed otherwise.
    bool ok() const;

    // A project blob that names the unit, as a host would restore it.
    static juce::MemoryBlock projectNamingTheUnit();

    SimUnit::SimulatedUnit& getUnit() { return *unit; }

    // The unit goes silent as when it loses power: its reports stop and connection attempts
    // go unanswered.
    void silenceUnit();

    static constexpr const char* unitAddress = "10.61.1.10";
    static constexpr const char* unitSerial = "ZX26000001";
    static constexpr int httpPort = 8080;

private:
    PrivateHome home;
    VirtualLan lan;
    int unitHost = -1;
    std::unique_ptr<SimUnit::SimulatedUnit> unit;
    bool started = false;
    juce::ScopedJuceInitialiser_GUI juceRunning;
};
