#include "UnitState.h"

#include <gtest/gtest.h>

TEST (UnitState, KnobPathsSetOnlyWellFormedPairs)
{
    struct Case
    {
        const char* path;
        int applied;
        int knob, value;
    };

    const Case cases[] = {
        { "/knob?5/255", 1, 5, 255 },
        { "/knob?0/127/10/3/22/1", 3, 10, 3 },
        { "/knob?3/7/3", 1, 3, 7 },           // a lone ID at the end is ignored
        { "/knob?23/1/-1/4/2/9", 1, 2, 9 },   // no knob 23 or -1
        { "/knob?1/x/2/1.5/3/", 0, 1, 0 },    // values must be whole numbers
        { "/dinfo", 0, 0, 0 },
        { "/knob?", 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SimUnit::UnitState state;
        EXPECT_EQ (state.applyKnobPath (c.path), c.applied) << c.path;
        EXPECT_EQ (state.getKnob (c.knob), c.value) << c.path;
    }
}
