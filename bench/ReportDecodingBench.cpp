// The cost of decoding and applying one unit report of 23 knobs, against a bare JSON parse of
// the same texts in the same run: a report that repeats the current values (the steady case),
// reports in which one knob moves and reports in which every knob moves.

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include "SimulatedUnit.h"
#include "UnitTexts.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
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

    // Two reports that differ in every knob, and override flags on a few; and the first one
    // with Attack moved.
    std::vector<SimUnit::UnitState::Snapshot> snapshots;

    for (int variant = 0; variant < 2; ++variant)
    {
        SimUnit::UnitState unit;

        for (int knob = 0; knob < SimUnit::UnitState::numKnobs; ++knob)
        {
            unit.setKnob (knob, (knob * 11 + variant * 37) % 11);
            unit.setOverride (knob, knob % 7 == variant);
        }

        unit.setMeters (10 + variant, 20 + variant);
        snapshots.push_back (unit.snapshot());
    }

    auto attackMoved = snapshots[0];
    attackMoved.knobs[0] += 100;

    const std::vector<juce::String> steady { knobsTextOf (snapshots[0]) };
    const std::vector<juce::String> oneMoved { steady[0], knobsTextOf (attackMoved) };
    const std::vector<juce::String> allMoved { steady[0], knobsTextOf (snapshots[1]) };
    processor.handleDeviceJson (steady[0], address);
    microsPerReport ([&] (int) { juce::JSON::parse (steady[0]); }); // warms caches and clock up, not counted

    std::printf ("One report of %d knobs (%d bytes), %d reports each:\n", SimUnit::UnitState::numKnobs, steady[0].length(), reportsPerRun);

    // Each case takes its reports in turn, parsed alone and then decoded and applied.
    for (const auto& [what, texts] : { std::pair { "unchanged", &steady }, std::pair { "one moved", &oneMoved }, std::pair { "all moved", &allMoved } })
    {
        const auto textOf = [texts = texts] (int i) -> const juce::String& { return (*texts)[(size_t) i % texts->size()]; };
        const auto parseOnly = microsPerReport ([&] (int i) { juce::JSON::parse (textOf (i)); });
        const auto applied = microsPerReport ([&] (int i) { processor.handleDeviceJson (textOf (i), address); });
        std::printf ("  %-10s JSON parse alone %7.2f us   decode and apply %7.2f us   ratio %5.2f\n", what, parseOnly, applied, applied / parseOnly);
    }

    return 0;
}
