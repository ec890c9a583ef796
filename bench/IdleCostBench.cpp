// What an idle instance costs: CPU time over 10 s of a processor connected to a simulated
// unit on a private virtual network (window closed, no changes, the unit reporting 20 times
// a second), against the same 10 s of JUCE's message loop running one empty 5 ms timer.
// Printed for the message thread (where the timers run) and for the whole process. Run
// inside scripts/netns-run.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"
#include "ReportingUnitLan.h"

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace
{
constexpr int measuredMs = 10000;

double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

double processCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

struct Cost
{
    double messageThreadMs, processMs;
};

// CPU time spent while the message loop runs for measuredMs.
Cost measure()
{
    const auto thread = threadCpuMs(), process = processCpuMs();
    pumpFor (measuredMs);
    return { threadCpuMs() - thread, processCpuMs() - process };
}

struct EmptyTimer : juce::Timer
{
    void timerCallback() override {}
};
} // namespace

int main()
{
    const ReportingUnitLan setting;

    if (! setting.ok())
        return 1;

    Cost baseline {}, idle {};
    {
        EmptyTimer timer;
        timer.startTimer (5);
        baseline = measure();
    }
    {
        const auto project = ReportingUnitLan::projectNamingTheUnit();
        RVL::PluginProcessor processor;
        processor.setStateInformation (project.getData(), (int) project.getSize());
        const auto& state = processor.apvts.state;

        if (! pumpUntil ([&] { return (bool) state[Ids::UDP_CONNECTED] && ! (bool) state[Ids::PLUGIN_INIT]; }, 30000))
        {
            std::printf ("the processor did not connect to the unit\n");
            return 1;
        }

        pumpFor (1000); // the restored values have gone out
        idle = measure();
    }

    std::printf ("CPU time over %d ms         message thread    whole process\n", measuredMs);
    std::printf ("  empty 5 ms JUCE timer     %10.1f ms    %10.1f ms\n", baseline.messageThreadMs, baseline.processMs);
    std::printf ("  idle connected instance   %10.1f ms    %10.1f ms\n", idle.messageThreadMs, idle.processMs);
    std::printf ("  ratio                     %10.2f       %10.2f\n", idle.messageThreadMs / baseline.messageThreadMs, idle.processMs / baseline.processMs);
    return 0;
}
