#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// What one report text of the unit says, decoded from the text alone: the knobs' values and
// override flags, and the meter values. The report fuzzer drives the decoding through the
// processor, which weighs what it says against what the unit, the host and the plug-in hold.
struct UnitReport
{
    static constexpr int numKnobs = 23; // the unit's knob indices 0 to 22; later elements are only checked

    struct Knob
    {
        std::optional<float> value; // in the unit's scale; nothing when it is no finite number
        bool overridden = false;
    };

    // The leading knob elements that are well formed, up to numKnobs of them.
    std::array<Knob, numKnobs> knobs {};
    int knobCount = 0;

    // The knobs array held at least one element, and all were well formed: the unit's own
    // knob positions are known.
    bool knobsComplete = false;

    // A malformed knob element ended the report there: the elements before it count, the
    // meters do not.
    bool endedEarly = false;

    // The meter values: "comp" as [right, main], [main] or a plain integer main value.
    std::optional<int> meter, meterRight;

    // Unparseable text, a text beyond the parser's bounds and anything but an object say nothing.
    static UnitReport decode (const juce::String& text);
};
