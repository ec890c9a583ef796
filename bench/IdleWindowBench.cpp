// What the plug-in window costs while nothing happens: the processor and its window open on
// the desktop beside a simulated unit that sends no reports, against an empty JUCE window of
// the same size in the same run. The figures: the time spent painting the window, and the
// CPU time of the message thread and of the whole process (whose timers and device-link
// threads wake now and then whatever the window does), each as a share of one core; each
// case is measured three times, in turns. Run inside
// scripts/netns-run under an X server, e.g.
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
constexpr int measureMs = 10000;

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Of the calling thread, which is the message thread.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1.0e-9;
}

// The desktop window: it holds what is measured and times each painting of it, from its
// own paint, which comes first, to paintOverChildren, which comes last.
struct Frame : juce::Component
{
    explicit Frame (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
    }

    void paint (juce::Graphics&) override { started = juce::Time::getHighResolutionTicks(); }

    void paintOverChildren (juce::Graphics&) override
    {
        paintingSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - started);
        ++paints;
    }

    juce::int64 started = 0;
    double paintingSeconds = 0.0;
    int paints = 0;
};

struct Usage
{
    double painting = 0.0; // per cent of one core
    double paintsPerSecond = 0.0;
    double messageThread = 0.0;
    double process = 0.0;
};

// Puts the component on the desktop, lets it paint and settle, then measures over the
// measuring time.
Usage idleUsage (juce::Component& content)
{
    Frame window (content);
    window.setTopLeftPosition (40, 40);
    window.addToDesktop (0);
    window.setVisible (true);
    pumpFor (settleMs);

    window.paintingSeconds = 0.0;
    window.paints = 0;
    const auto threadBefore = threadCpuSeconds();
    const auto processBefore = cpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    pumpFor (measureMs);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1.0e-3;

    const Usage usage { 100.0 * window.paintingSeconds / wall, window.paints / wall,
        100.0 * (threadCpuSeconds() - threadBefore) / wall, 100.0 * (cpuSeconds() - processBefore) / wall };
    window.removeFromDesktop();
    window.removeChildComponent (&content);
    return usage;
}

void print (const std::string& name, const Usage& usage)
{
    std::printf ("  %-30s %7.3f %%  %6.1f/s  %6.2f %%  %6.2f %%\n", name.c_str(), usage.painting, usage.paintsPerSecond,
        usage.messageThread, usage.process);
}

// A unit whose meters move: a new pair of meter values every 100 ms.
struct MovingMeters : juce::Timer
{
    explicit MovingMeters (juce::ValueTree& stateToWrite) : state (stateToWrite) { startTimer (100); }

    void timerCallback() override
    {
        ++step;
        state.setProperty (Ids::COMP, -800 * (step % 20), nullptr);
        state.setProperty ("COMP_R", -800 * ((step + 7) % 20), nullptr);
    }

    juce::ValueTree& state;
    int step = 0;
};

struct EmptyWindow : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

int main()
{
    // The editor's settings and the device link's log files go to a private folder.
    const PrivateHome home;
    std::setvbuf (stdout, nullptr, _IOLBF, 0); // each line as it is measured

    if (!home.isReady())
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;

    SimUnit::UnitConfig config;
    config.bindAddress = "127.0.0.1";
    config.reportPort = 47000;
    config.faults = { SimUnit::Fault::reportsStopped };
    SimUnit::SimulatedUnit unit (config);

    if (!unit.start())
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

    std::printf ("Idle window, %d s per measurement; CPU in %% of one core:\n", measureMs / 1000);
    std::printf ("  %-30s %9s  %8s  %8s  %8s\n", "", "painting", "paints", "msg thr", "process");

    EmptyWindow empty;
    empty.setSize (1600, 487);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    for (int round = 1; round <= 3; ++round)
    {
        print ("empty JUCE window 1600 x 487", idleUsage (empty));

        for (const auto width : { 1600, 800 })
        {
            editor->setSize (width, width * 487 / 1600);
            print (
                "plug-in window " + std::to_string (editor->getWidth()) + " x " + std::to_string (editor->getHeight()),
                idleUsage (*editor));
        }

        editor->setSize (1600, 487);
        const MovingMeters reports (state);
        print ("  the same, meters moving", idleUsage (*editor));
    }

    editor.reset();
    return 0;
}
