// How long a restore holds the message thread while the connected unit has just gone silent
// (reports stopped, connection attempts unanswered, as when it loses power): the host restores
// a project naming that unit (setStateInformation), saves 500 ms later (getStateInformation),
// and the message loop runs 5 s more; then the same calls again from a host thread, as JUCE's
// Linux VST3 and VST2 wrappers make them. Printed: the time each call took and the largest gap
// between the calls of a 5 ms timer on the message thread from just before the first restore
// to the end, against the largest gap over as long a span with the unit running and no
// restore, measured in the same run.
// Run inside scripts/netns-run.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"

#include "GapMeter.h"
#include "ReportingUnitLan.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
constexpr int beforeMs = 100, saveAfterMs = 500, afterSaveMs = 5000;

double millisOf (const std::function<void()>& call)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    call();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// The call is made on a thread of its own while the message loop runs here.
double millisOnAHostThread (const std::function<void()>& call)
{
    std::atomic<double> took { -1.0 };
    std::thread host ([&] { took = millisOf (call); });
    pumpUntil ([&] { return took.load() >= 0.0; }, 30000);
    host.join();
    return took;
}
} // namespace

int main()
{
    ReportingUnitLan setting;

    if (! setting.ok())
        return 1;

    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;

    if (! pumpUntil ([&] { return (bool) state[Ids::CONNECTION] && (bool) state[Ids::UDP_CONNECTED]; }, 30000))
    {
        std::printf ("the processor did not connect\n");
        return 1;
    }

    double idleGap = 0.0;
    {
        const GapMeter meter;
        pumpFor (beforeMs + saveAfterMs + afterSaveMs);
        idleGap = meter.largestGapMs();
    }

    const auto project = ReportingUnitLan::projectNamingTheUnit();
    juce::MemoryBlock saved;

    // The unit is silenced before the meter starts: switching the simulated unit's faults
    // waits on the unit's own host, which is the bench's time, not the plug-in's. The meter
    // then runs a while first, so that the gap it sees includes the restore itself.
    setting.silenceUnit();
    const GapMeter meter;
    pumpFor (beforeMs);
    const auto restoreMs = millisOf ([&] { processor.setStateInformation (project.getData(), (int) project.getSize()); });
    pumpFor (saveAfterMs);
    const auto saveMs = millisOf ([&] { processor.getStateInformation (saved); });
    pumpFor (afterSaveMs);

    const auto hostRestoreMs = millisOnAHostThread ([&] { processor.setStateInformation (project.getData(), (int) project.getSize()); });
    pumpFor (saveAfterMs);
    const auto hostSaveMs = millisOnAHostThread ([&] { processor.getStateInformation (saved); });
    pumpFor (afterSaveMs);

    std::printf ("Message thread during a restore while the connected unit has just gone silent:\n");
    std::printf ("  setStateInformation                       %8.1f ms\n", restoreMs);
    std::printf ("  getStateInformation %d ms later          %8.1f ms\n", saveAfterMs, saveMs);
    std::printf ("  the same from a host thread               %8.1f ms, %.1f ms\n", hostRestoreMs, hostSaveMs);
    std::printf ("  largest 5 ms timer gap, idle (baseline)   %8.1f ms\n", idleGap);
    std::printf ("  largest 5 ms timer gap, restore and after %8.1f ms   ratio to idle %.1f\n", meter.largestGapMs(),
                 meter.largestGapMs() / juce::jmax (1.0, idleGap));
    return 0;
}
