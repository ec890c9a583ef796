// The time from constructing the processor to CONNECTION true, against a simulated unit on a
// private virtual network: with a restored project that names the unit (the saved address
// is checked first) and with a fresh processor that has to discover the unit. Run inside
// scripts/netns-run.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"
#include "ReportingUnitLan.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int runs = 5;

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
    const ReportingUnitLan setting;

    if (! setting.ok())
        return 1;

    const auto project = ReportingUnitLan::projectNamingTheUnit();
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
    return 0;
}
