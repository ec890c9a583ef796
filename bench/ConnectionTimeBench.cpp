// The time from constructing the processor to CONNECTION true, against a simulated unit on a
// private virtual network: with a restored project that names the unit (the saved address
// is checked first) and with a fresh processor that has to discover the unit. Run inside
// scripts/netns-run.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr int runs = 5;
const juce::String unitAddress { "10.61.1.10" };
const juce::String unitSerial { "ZX26000001" };

// Milliseconds until CONNECTION is true, or -1 when it did not happen within 30 s.
double millisToConnection (const std::function<void (RVL::PluginProcessor&)>& prepare)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    RVL::PluginProcessor processor;
    prepare (processor);

    if (! pumpUntil ([&] { return (bool) processor.apvts.state[Ids::CONNECTION]; }, 30000))
        return -1.0;

    return juce::Time::getMillisecondCounterHiRes() - start;
}

void report (const char* name, std::vector<double> millis)
{
    std::sort (millis.begin(), millis.end());
    std::printf ("  %-28s median %7.1f ms   min %7.1f ms   max %7.1f ms\n", name, millis[millis.size() / 2], millis.front(), millis.back());
}
} // namespace

int main()
{
    // The device link's log files and settings go to a private folder, not the user's.
    char homeTemplate[] = "/tmp/zvx-bench-home-XXXXXX";

    if (mkdtemp (homeTemplate) == nullptr)
        return 2;

    setenv ("XDG_DATA_HOME", homeTemplate, 1);
    setenv ("XDG_CONFIG_HOME", homeTemplate, 1);

    juce::ScopedJuceInitialiser_GUI juce;

    VirtualLan lan;
    lan.addSubnet ("10.61.1.1/24");
    const auto host = lan.addHost (0, unitAddress.toStdString() + "/24");

    SimUnit::UnitConfig config;
    config.bindAddress = unitAddress.toStdString();
    config.serial = unitSerial.toStdString();
    config.httpPort = 8080;
    config.discoveryPort = 4029;
    config.broadcastAddress = "10.61.1.255";
    config.reportTarget = "10.61.1.1";
    config.reportPort = 50505;

    SimUnit::SimulatedUnit unit (config);
    bool started = false;
    lan.inside (host, [&] { started = unit.start(); });

    if (! lan.ok() || ! started)
    {
        std::printf ("cannot set up the network or the unit: %s %s\n", lan.error().c_str(), unit.getError().c_str());
        return 1;
    }

    setenv ("RVL_DEVICE_HTTP_PORT", "8080", 1);

    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<ZENTRA SERIAL=\"" + unitSerial + "\" DEVICE_IP=\"" + unitAddress + "\"/>"), project);

    std::vector<double> saved, discovered;

    for (int run = 0; run < runs; ++run)
    {
        saved.push_back (millisToConnection ([&] (RVL::PluginProcessor& processor)
                                             { processor.setStateInformation (project.getData(), (int) project.getSize()); }));
        discovered.push_back (millisToConnection ([] (RVL::PluginProcessor&) {}));
    }

    std::printf ("From construction to CONNECTION true, %d runs each (the first attempt waits for the 1000 ms timer):\n", runs);
    report ("saved unit (project restore)", saved);
    report ("discovery", discovered);

    juce::File (homeTemplate).deleteRecursively();
    return 0;
}
