/*
 * Keeps knob values, override flags and meters behind one mutex, so snapshots are whole and
 * setters from the HTTP and motion threads do not interleave. applyKnobPath parses the
 * slash-separated pairs after "/knob?" and sets each valid pair through setKnob, so each pair
 * takes the lock on its own.
 */
#include "UnitState.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace SimUnit
{

namespace
{
    bool isKnobIndex (int index)
    {
        return index >= 0 && index < UnitState::numKnobs;
    }

    std::optional<int> wholeNumber (const std::string& text)
    {
        // Nine characters at most keeps the result within int range; empty text is rejected here
        // because strtol would read it as 0.
        if (text.empty() || text.size() > 9)
            return std::nullopt;

        char* end = nullptr;
        errno = 0;
        const auto value = std::strtol (text.c_str(), &end, 10);

        if (errno != 0 || *end != '\0')
            return std::nullopt;

        return static_cast<int> (value);
    }

    std::vector<std::string> splitAtSlashes (const std::string& text)
    {
        std::vector<std::string> parts;
        std::string::size_type start = 0;

        for (;;)
        {
            const auto slash = text.find ('/', start);
            // A final npos makes substr take the rest, so "3/40/" gives "3", "40" and an empty
            // last part.
            parts.push_back (text.substr (start, slash - start));

            if (slash == std::string::npos)
                return parts;

            start = slash + 1;
        }
    }
} // namespace

UnitState::UnitState()
{
    state.knobs[6] = 1; // meter face 0, in the unit's scale
    state.knobs[7] = 8; // display brightness
}

void UnitState::setKnob (int index, int value)
{
    std::lock_guard<std::mutex> guard (lock);

    if (isKnobIndex (index))
        state.knobs[(size_t) index] = value;
}

int UnitState::getKnob (int index) const
{
    std::lock_guard<std::mutex> guard (lock);
    return isKnobIndex (index) ? state.knobs[(size_t) index] : 0;
}

void UnitState::setOverride (int index, bool isOverridden)
{
    std::lock_guard<std::mutex> guard (lock);

    if (isKnobIndex (index))
        state.overrides[(size_t) index] = isOverridden;
}

void UnitState::setMeters (int left, int right)
{
    std::lock_guard<std::mutex> guard (lock);
    state.meters = { left, right };
}

UnitState::Snapshot UnitState::snapshot() const
{
    std::lock_guard<std::mutex> guard (lock);
    return state;
}

int UnitState::applyKnobPath (const std::string& path)
{
    static const std::string prefix = "/knob?";

    // A path without the prefix sets nothing and returns 0.
    if (path.compare (0, prefix.size(), prefix) != 0)
        return 0;

    const auto parts = splitAtSlashes (path.substr (prefix.size()));
    int applied = 0;

    // Steps over pairs; a trailing part without a value is ignored, so "/knob?3/40/5" sets only
    // knob 3.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        const auto index = wholeNumber (parts[i]);
        const auto value = wholeNumber (parts[i + 1]);

        if (index && value && isKnobIndex (*index))
        {
            setKnob (*index, *value);
            ++applied;
        }
    }

    return applied;
}

} // namespace SimUnit
