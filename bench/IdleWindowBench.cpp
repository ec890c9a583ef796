// What the plug-in window costs while nothing happens: the processor and its window open on
// the desktop beside a simulated unit that sends no reports, against an empty JUCE window of
// the same size in the same run. The figures are CPU time as a share of one core: of the
// message thread, which paints, and of the whole process, whose device-link threads also
// wake now and then; each case is measured three times, in turns. Run inside scripts/netns-run under an X server, e.g.
//   scripts/netns-run xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/zvx_idle_window_bench

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "support/MessagePump.h"
#include "support/PrivateHome.h"

#include "SimulatedUnit.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr int settleMs = 1500;
constexpr int measureMs = 20000;

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Of the calling thread, which is the message thread.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

struct Usage
{
    double messageThread = 0.0; // per cent of one core
    double process = 0.0;
};

// Puts the component on the desktop, lets it paint and settle, then measures the CPU use
// over the measuring time.
Usage idleUsage (juce::Component& window)
{
    window.setTopLeftPosition (40, 40);
    window.addToDesktop (0);
    window.setVisible (true);
    pumpFor (settleMs);

    const auto threadBefore = threadCpuSeconds();
    const auto processBefore = cpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    pumpFor (measureMs);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1.0e-3;
    const Usage usage { 100.0 * (threadCpuSeconds() - threadBefore) / wall, 100.0 * (cpuSeconds() - processBefore) / wall };

    window.removeFromDesktop();
    return usage;
}

struct EmptyWindow : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

int main()
{
    // The editor's settings and the device link's log files go to a private folder.
    const PrivateHome home;

    if (! home.isReady())
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;

    SimUnit::UnitConfig config;
    config.bindAddress = "127.0.0.1";
    config.reportPort = 47000;
    config.faults = { SimUnit::Fault::reportsStopped };
    SimUnit::SimulatedUnit unit (config);

    if (! unit.start())
    {
        std::printf ("cannot start the unit: %s\n", unit.getError().c_str());
        return 1;
    }

    setenv ("RVL_DEVICE_HTTP_PORT", std::to_string (unit.getHttpPort()).c_str(), 1);

    RVL::PluginProcessor processor;
    auto& state = processor.apvts.state;
    state.setProperty (Ids::UDP_CONNECTED, true, nullptr);
    state.setProperty (Ids::DEVICE_IP, "127.0.0.1", nullptr);
    state.setProperty (Ids::DEVICE_FINDER_SEARCHING, false, nullptr);
    state.setProperty (Ids::CONNECTION, true, nullptr);
    state.setProperty (Ids::COMP, -3200, nullptr);

    std::printf ("Idle CPU use, %d s per measurement, in %% of one core (message thread / whole process):\n", measureMs / 1000);

    EmptyWindow empty;
    empty.setSize (1600, 487);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    for (int round = 1; round <= 3; ++round)
    {
        const auto baseline = idleUsage (empty);
        std::printf ("  %-34s %6.2f %%  / %6.2f %%\n", "empty JUCE window 1600 x 487", baseline.messageThread, baseline.process);

        for (const auto width : { 1600, 800 })
        {
            editor->setSize (width, width * 487 / 1600);
            const auto usage = idleUsage (*editor);
            const auto name = "plug-in window " + std::to_string (editor->getWidth()) + " x " + std::to_string (editor->getHeight());
            std::printf ("  %-34s %6.2f %%  / %6.2f %%   (message thread %+.2f %% over the empty window)\n", name.c_str(),
                         usage.messageThread, usage.process, usage.messageThread - baseline.messageThread);
        }
    }

    editor.reset();
    return 0;
}
