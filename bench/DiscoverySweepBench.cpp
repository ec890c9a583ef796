// How long a discovery sweep takes over a virtual LAN, with one and with two answering
// units on their own subnets, against the sweep's floor and against a silent sweep.
//
// A probe that is answered ends 500 ms after the last answer, so a sweep over n answered
// subnets cannot take less than n x 500 ms (the floor); its first answer may take up to the
// 1 s window, so it may take up to n x 1500 ms (the limit). A probe without an answer waits
// its full 1 s window, which the silent sweep (one subnet, no unit) shows in the same run.
// Printed per case: median, minimum and maximum over the runs, floor, limit, and the ratio
// of the median to the floor.

#include "rvl_broadcast/Broadcast.h"
#include "state/StateIdentifiers.h"
#include "support/TreeOwner.h"
#include "support/UnitLan.h"
#include "support/WorkerCall.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int runs = 10;

struct Case
{
    const char* name;
    int subnets;
    int units;      // one per subnet, on the first subnets
    double floorMs; // answered probes x 500 ms, silent probes x 1000 ms
    double limitMs; // answered probes x 1500 ms, silent probes x 1000 ms
};

// Each case builds its own network, so nothing of one case lingers into the next.
std::vector<double> measure (const Case& c)
{
    UnitLan net;
    net.addSubnets (c.subnets);

    for (int subnet = 0; subnet < c.units; ++subnet)
        net.addUnit (subnet, 10, "ZX2600000" + std::to_string (subnet + 1));

    if (! net.ok())
    {
        std::fprintf (stderr, "network: %s\n", net.error().c_str());
        std::exit (1);
    }

    juce::ValueTree state { "ZENTRA" };
    TreeOwner owner (state);
    RVL::Broadcast broadcast ("ZENTRA", owner.publisher());
    std::vector<double> millis;

    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        callOnWorker ([&] { return broadcast.broadcastToAllInterfaces ({}); });
        millis.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());

        if (broadcast.unitCount != c.units)
        {
            std::fprintf (stderr, "%s: found %d units, expected %d\n", c.name, broadcast.unitCount, c.units);
            std::exit (1);
        }
    }

    return millis;
}
} // namespace

int main()
{
    // Logs go to a private folder, never into the user's own.
    char homeTemplate[] = "/tmp/zvx-bench-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);

    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    setenv ("XDG_DATA_HOME", (std::string (home) + "/data").c_str(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;

        const Case cases[] = {
            { "silent, 1 subnet", 1, 0, 1000.0, 1000.0 },
            { "1 unit, 1 subnet", 1, 1, 500.0, 1500.0 },
            { "2 units, 2 subnets", 2, 2, 1000.0, 3000.0 },
        };

        std::printf ("%-20s %9s %9s %9s %9s %9s %7s\n", "sweep", "median", "min", "max", "floor", "limit", "ratio");

        for (const auto& c : cases)
        {
            auto millis = measure (c);
            std::sort (millis.begin(), millis.end());
            const auto median = millis[millis.size() / 2];
            std::printf ("%-20s %7.1fms %7.1fms %7.1fms %7.0fms %7.0fms %7.3f\n", c.name, median, millis.front(), millis.back(),
                         c.floorMs, c.limitMs, median / c.floorMs);
        }
    }

    juce::File (home).deleteRecursively();
    return 0;
}
