// The cost of applying one unit report of 23 knobs, against the JSON parse alone in the same
// run: a report that repeats the current values (the steady case) and reports in which
// every knob moves.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include "SimulatedUnit.h"
#include "UnitTexts.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int reportsPerRun = 20000;

// The knobs text as the receiver stores it: the report up to its marker, closed again.
juce::String knobsTextOf (const SimUnit::UnitState::Snapshot& snapshot)
{
    const juce::String report (SimUnit::UnitTexts::report (snapshot));
    return report.substring (0, report.indexOf ("]],") + 2) + "}\"";
}

double microsPerReport (const std::function<void (int)>& applyReport)
{
    const auto start = Clock::now();

    for (int i = 0; i < reportsPerRun; ++i)
        applyReport (i);

    return std::chrono::duration<double, std::micro> (Clock::now() - start).count() / reportsPerRun;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    RVL::PluginProcessor processor;
    const auto address = processor.apvts.state[Ids::DEVICE_IP].toString();

    // Two reports that differ in every knob, and override flags on a few.
    std::vector<juce::String> reports;

    for (int variant = 0; variant < 2; ++variant)
    {
        SimUnit::UnitState unit;

        for (int knob = 0; knob < SimUnit::UnitState::numKnobs; ++knob)
        {
            unit.setKnob (knob, (knob * 11 + variant * 37) % 11);
            unit.setOverride (knob, knob % 7 == variant);
        }

        unit.setMeters (10 + variant, 20 + variant);
        reports.push_back (knobsTextOf (unit.snapshot()));
    }

    const auto& steady = reports[0];
    processor.handleDeviceJson (steady, address);

    const auto parseOnly = microsPerReport ([&] (int) { juce::JSON::parse (steady); });
    const auto unchanged = microsPerReport ([&] (int) { processor.handleDeviceJson (steady, address); });
    const auto allMoving = microsPerReport ([&] (int i) { processor.handleDeviceJson (reports[(size_t) (i % 2)], address); });

    std::printf ("One report of %d knobs (%d bytes), %d reports each:\n", SimUnit::UnitState::numKnobs, steady.length(), reportsPerRun);
    std::printf ("  JSON parse alone            %8.2f us\n", parseOnly);
    std::printf ("  decode and apply, unchanged %8.2f us   ratio to parse %5.2f\n", unchanged, unchanged / parseOnly);
    std::printf ("  decode and apply, all moved %8.2f us   ratio to parse %5.2f\n", allMoving, allMoving / parseOnly);
    return 0;
}
