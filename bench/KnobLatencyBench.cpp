// How fast parameter changes reach the unit, measured against the simulated unit.
//
// 1. Latency from a change to the unit receiving it, over many single changes: a direct
//    HTTP GET (the baseline), a change made on the message thread, and one made on a host
//    thread. Printed as median and 99th percentile, and as ratios to the baseline.
// 2. Host automation at 1 kHz on all eighteen automatable parameters for ten seconds:
//    requests per second, and whether every knob's final value reached the unit.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "rvl_tcp_ip/TcpIp.h"
#include "support/MessagePump.h"

#include "LatencySummary.h"
#include "SimulatedUnit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int latencySamples = 1000;

// Runs `change` latencySamples times; each time waits until the unit has recorded one more
// request and takes the time from the change to that request's arrival.
std::vector<double> measure (SimUnit::SimulatedUnit& unit, const std::function<void (int)>& change,
                             const std::function<Clock::time_point()>& changedAt)
{
    std::vector<double> millis;

    for (int i = 0; i < latencySamples; ++i)
    {
        const auto before = unit.getRequests().count();
        change (i);

        if (! pumpUntil ([&] { return unit.getRequests().count() > before; }, 5000))
        {
            std::printf ("change %d never reached the unit\n", i);
            continue;
        }

        const auto arrived = unit.getRequests().all().back().time;
        millis.push_back (std::chrono::duration<double, std::milli> (arrived - changedAt()).count());
        pumpFor (6); // let the batcher's request finish, so every sample starts idle
    }

    return millis;
}

// What the unit should hold for an automatable parameter's value.
float unitValueOf (const juce::String& id, float value, bool dualMono)
{
    if (id == "5")
        return std::round (value * 255.0f);

    if (id == "10" && dualMono)
        return std::round (value + 12.0f);

    return std::round (value);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    SimUnit::SimulatedUnit unit { SimUnit::UnitConfig {} };

    if (! unit.start())
    {
        std::printf ("cannot start the simulated unit: %s\n", unit.getError().c_str());
        return 1;
    }

    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;
    state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
    state.setProperty (Ids::HTTP_PORT, unit.getHttpPort(), nullptr);
    state.setProperty (Ids::PLUGIN_INIT, false, nullptr);
    auto* attack = processor.apvts.getParameter ("0");

    // Baseline: the same request made directly, without batcher or parameter path.
    RVL::TcpIp client ("ZENTRA", state);
    Clock::time_point changed;
    const auto baseline = LatencySummary::of (measure (
        unit, [&] (int i)
        {
            changed = Clock::now();
            client.getRequest ("/knob?0/" + juce::String (i % 200 + 1), "127.0.0.1");
        },
        [&] { return changed; }));

    const auto onMessageThread = LatencySummary::of (measure (
        unit, [&] (int i)
        {
            changed = Clock::now();
            attack->setValueNotifyingHost (attack->convertTo0to1 ((float) (i % 200 + 1)));
        },
        [&] { return changed; }));

    std::atomic<Clock::time_point> hostChanged;
    const auto onHostThread = LatencySummary::of (measure (
        unit, [&] (int i)
        {
            std::thread host ([&]
                              {
                                  hostChanged = Clock::now();
                                  attack->setValueNotifyingHost (attack->convertTo0to1 ((float) ((i + 100) % 200 + 1)));
                              });
            host.join();
        },
        [&] { return hostChanged.load(); }));

    std::printf ("Latency from a change to the unit receiving it, %d changes each:\n", latencySamples);
    baseline.print ("direct HTTP GET (baseline)", baseline);
    onMessageThread.print ("change on the message thread", baseline);
    onHostThread.print ("change on a host thread", baseline);

    // Automation: every millisecond each automatable parameter gets a new value.
    std::vector<juce::RangedAudioParameter*> automatable;

    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            automatable.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));

    constexpr int automationSeconds = 10;
    const auto requestsBefore = unit.getRequests().count();
    std::atomic<bool> done { false };
    std::atomic<long> changes { 0 };

    std::thread host ([&]
                      {
                          const auto start = Clock::now();

                          for (int tick = 0; tick < automationSeconds * 1000; ++tick)
                          {
                              for (size_t p = 0; p < automatable.size(); ++p)
                              {
                                  const auto phase = (double) tick / 1000.0 + (double) p * 0.37;
                                  automatable[p]->setValueNotifyingHost ((float) (0.5 + 0.5 * std::sin (phase * 6.283)));
                                  ++changes;
                              }

                              std::this_thread::sleep_until (start + std::chrono::milliseconds (tick + 1));
                          }

                          done = true;
                      });

    const auto automationStart = Clock::now();
    pumpUntil ([&] { return done.load(); }, (automationSeconds + 5) * 1000);
    const auto automationTime = std::chrono::duration<double> (Clock::now() - automationStart).count();
    host.join();
    const auto requests = unit.getRequests().count() - requestsBefore;

    auto finalValuesReached = [&]
    {
        for (auto* parameter : automatable)
        {
            const auto& id = parameter->paramID;
            const auto expected = unitValueOf (id, processor.apvts.getRawParameterValue (id)->load(), (bool) state[Ids::DUAL_MONO]);

            if ((float) unit.getState().getKnob (id.getIntValue()) != expected)
                return false;
        }

        return true;
    };

    const auto reached = pumpUntil (finalValuesReached, 2000);

    std::printf ("\nAutomation: %d s at 1 kHz on %zu automatable parameters (%ld changes in %.2f s)\n",
                 automationSeconds, automatable.size(), changes.load(), automationTime);
    std::printf ("  requests to the unit: %zu, %.1f per second\n", requests, (double) requests / automationTime);
    std::printf ("  final value of every knob reached the unit: %s\n", reached ? "yes" : "NO");

    return reached ? 0 : 1;
}
