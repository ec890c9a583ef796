// How long deleting the processor takes while its search is held up by one hostile host on
// a virtual LAN: the host answers the discovery with 0, 6 or 64 serials and trickles every
// page out in 64-byte pieces that never end. The baseline, in the same run, deletes a
// processor right after making it, with no network around. Printed per case: median,
// minimum and maximum over the runs, and the ratio of the median to the baseline's.

#include "core/PluginProcessor.h"

#include "support/DiscoveryAnswerer.h"
#include "support/MessagePump.h"
#include "support/PrivateHome.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int runs = 3;
constexpr int httpPort = 8080;
const std::string hostileAddress = "10.61.1.10";

std::unique_ptr<RVL::PluginProcessor> makeProcessor()
{
    setenv ("RVL_DEVICE_HTTP_PORT", std::to_string (httpPort).c_str(), 1);
    auto processor = std::make_unique<RVL::PluginProcessor>();
    unsetenv ("RVL_DEVICE_HTTP_PORT");
    return processor;
}

double timeDeletion (std::unique_ptr<RVL::PluginProcessor>& processor)
{
    const auto start = std::chrono::steady_clock::now();
    processor.reset();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

double baselineRun()
{
    auto processor = makeProcessor();
    return timeDeletion (processor);
}

// Each run builds its own network, so nothing of one run lingers into the next.
double hostileRun (int serials)
{
    VirtualLan lan;
    lan.addSubnet ("10.61.1.1/24");
    const auto host = lan.addHost (0, hostileAddress + "/24");

    SimUnit::UnitConfig config;
    config.bindAddress = hostileAddress;
    config.httpPort = httpPort;
    config.faults = { SimUnit::Fault::slowReply, SimUnit::Fault::endlessReply };
    SimUnit::SimulatedUnit unit (config);

    std::vector<std::string> answers;

    for (int i = 0; i < serials; ++i)
        answers.push_back ("ZENTRA: \"ZX2600" + std::to_string (1000 + i) + "\"");

    std::unique_ptr<DiscoveryAnswerer> answerer;
    bool started = false;
    lan.inside (host, [&]
                {
                    started = unit.start();

                    if (serials > 0)
                        answerer = std::make_unique<DiscoveryAnswerer> (hostileAddress, "10.61.1.255", answers);
                });

    if (! lan.ok() || ! started || (serials > 0 && ! answerer->ok()))
    {
        std::fprintf (stderr, "network: %s %s\n", lan.error().c_str(), unit.getError().c_str());
        std::exit (1);
    }

    auto processor = makeProcessor();

    // With serials the search ends up waiting on the host's first page; without, it is in
    // its discovery sweep.
    if (serials > 0)
        pumpUntil ([&] { return unit.getRequests().count() > 0; }, 30000);
    else
        pumpFor (1500);

    pumpFor (300);
    return timeDeletion (processor);
}

struct Figures
{
    double median, minimum, maximum;
};

template <typename Run>
Figures measure (Run run)
{
    std::vector<double> millis;

    for (int i = 0; i < runs; ++i)
        millis.push_back (run());

    std::sort (millis.begin(), millis.end());
    return { millis[millis.size() / 2], millis.front(), millis.back() };
}
} // namespace

int main()
{
    // Logs go to a private folder, never into the user's own.
    const PrivateHome home;

    if (! home.isReady())
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;

    const auto baseline = measure (baselineRun);
    std::printf ("%-22s %9s %9s %9s %9s\n", "teardown", "median", "min", "max", "ratio");
    std::printf ("%-22s %7.1fms %7.1fms %7.1fms %9.1f\n", "baseline (no network)", baseline.median, baseline.minimum, baseline.maximum, 1.0);

    for (const auto serials : { 0, 6, 64 })
    {
        const auto figures = measure ([serials] { return hostileRun (serials); });
        const auto name = std::to_string (serials) + " hostile serials";
        std::printf ("%-22s %7.1fms %7.1fms %7.1fms %9.1f\n", name.c_str(), figures.median, figures.minimum, figures.maximum,
                     figures.median / juce::jmax (0.1, baseline.median));
    }

    return 0;
}
