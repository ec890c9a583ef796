#pragma once

#include <array>
#include <mutex>
#include <string>

namespace SimUnit
{

/** The unit's knobs (by knob index), their manual-override flags and the two meter values. */
class UnitState
{
public:
    static constexpr int numKnobs = 23;

    struct Snapshot
    {
        std::array<int, numKnobs> knobs {};
        std::array<bool, numKnobs> overrides {};
        std::array<int, 2> meters {};
    };

    UnitState();

    void setKnob (int index, int value);
    int getKnob (int index) const;
    void setOverride (int index, bool isOverridden);
    void setMeters (int left, int right);
    Snapshot snapshot() const;

    /** Applies the pairs of a knob request path ("/knob?ID/value/ID/value...").
        Pairs whose ID or value is not a whole number, or whose ID is no knob index,
        are skipped. Returns the number of knobs set. */
    int applyKnobPath (const std::string& path);

private:
    mutable std::mutex lock;
    Snapshot state;
};

} // namespace SimUnit
