#include "core/ParameterChangeQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Applied
{
    int knobIndex;
    float value;

    bool operator== (const Applied& other) const { return knobIndex == other.knobIndex && value == other.value; }
};

TEST (ParameterChangeQueueTest, TakesTheLatestValuePerKnobInTheOrderOfChange)
{
    std::vector<Applied> applied;
    ParameterChangeQueue queue ([&] (int knobIndex, float value) { applied.push_back ({ knobIndex, value }); });

    std::thread host ([&]
                      {
                          queue.push (3, 1.0f);
                          queue.push (0, 2.0f);
                          queue.push (3, 4.0f); // replaces the first, and now comes after "0"
                          queue.push (22, 1.0f);
                          queue.push (23, 9.0f); // no such knob
                          queue.push (-1, 9.0f);
                      });
    host.join();
    queue.drain();

    EXPECT_EQ (applied, (std::vector<Applied> { { 0, 2.0f }, { 3, 4.0f }, { 22, 1.0f } }));

    applied.clear();
    queue.drain();
    EXPECT_TRUE (applied.empty());

    queue.push (0, 5.0f);
    queue.drain();
    EXPECT_EQ (applied, (std::vector<Applied> { { 0, 5.0f } }));
}
} // namespace
