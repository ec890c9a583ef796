// The longest time the message thread is kept from its loop while a connected unit is
// switched off: reports stop and connection attempts go unanswered, as with a unit that
// has lost power. A 5 ms timer on the message thread records the largest gap between its
// calls, from the switch-off until the unit has been forgotten and 5 s more. The baseline,
// in the same run, is the same span with the unit running. Run inside scripts/netns-run.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"
#include "support/PrivateHome.h"
#include "support/VirtualLan.h"

#include "GapMeter.h"
#include "SimulatedUnit.h"

#include <cstdio>
#include <cstdlib>

namespace
{
const std::string unitAddress { "10.61.1.10" };
} // namespace

int main()
{
    // The device link's log files and settings go to a private folder, not the user's.
    const PrivateHome home;

    if (! home.isReady())
        return 2;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        VirtualLan lan;
        lan.addSubnet ("10.61.1.1/24");
        const auto host = lan.addHost (0, unitAddress + "/24");

        SimUnit::UnitConfig config;
        config.bindAddress = unitAddress;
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
        RVL::PluginProcessor processor;
        auto& state = processor.apvts.state;

        if (! pumpUntil ([&] { return (bool) state[Ids::CONNECTION] && (bool) state[Ids::UDP_CONNECTED]; }, 30000))
        {
            std::printf ("the processor did not connect\n");
            return 1;
        }

        const auto measureSpan = [&] (const std::function<bool()>& ended, int limitMs)
        {
            GapMeter meter;
            const auto start = juce::Time::getMillisecondCounterHiRes();
            pumpUntil (ended, limitMs);
            const auto endedAfter = juce::Time::getMillisecondCounterHiRes() - start;
            pumpFor (5000);
            return std::make_pair (meter.largestGapMs(), endedAfter);
        };

        const auto running = measureSpan ([] { return false; }, 0);

        lan.inside (host, [&]
                    {
                        unit.setFault (SimUnit::Fault::silentConnect, true);
                        unit.setFault (SimUnit::Fault::reportsStopped, true);
                    });

        const auto lost = measureSpan ([&] { return ! (bool) state[Ids::CONNECTION]; }, 60000);

        std::printf ("Longest message-thread stall (5 ms timer, largest gap between calls):\n");
        std::printf ("  unit running, 5 s                      %8.1f ms\n", running.first);
        std::printf ("  unit switched off, until forgotten +5 s %8.1f ms   (forgotten after %.0f ms)   ratio %.1f\n", lost.first,
                     lost.second, lost.first / juce::jmax (1.0, running.first));

        return (bool) state[Ids::CONNECTION] ? 1 : 0;
    }
}
