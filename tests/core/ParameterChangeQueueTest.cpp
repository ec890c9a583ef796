/*
 * ParameterChangeQueue collects knob changes pushed on a host thread and hands them to its
 * constructor's callback when drain() runs. Each knob gets one entry with its latest value,
 * ordered by that knob's last push. Index 22 is kept while 23 and -1 are dropped, a drain with
 * nothing pending calls nothing, and stop() discards what is pending. A push is Kind::changed
 * unless given Kind::setTo, and a setTo is dropped when a later changed push for the same knob
 * follows it.
 */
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
    ParameterChangeQueue queue ([&] (int knobIndex, float value, ParameterChangeQueue::Kind) { applied.push_back ({ knobIndex, value }); });

    std::thread host ([&]
                      {
                          queue.push (3, 1.0f);
                          queue.push (0, 2.0f);
                          queue.push (3, 4.0f); // replaces the first, and now comes after "0"
                          queue.push (22, 1.0f);
                          queue.push (23, 9.0f); // no such knob
                          queue.push (-1, 9.0f);
                      });
    // Joining first means every push has happened before drain, so the result does not depend on
    // timing.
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

TEST (ParameterChangeQueueTest, ASetIsPassedOverWhenTheKnobChangedAfterIt)
{
    using Kind = ParameterChangeQueue::Kind;
    std::vector<std::pair<Applied, Kind>> applied;
    ParameterChangeQueue queue ([&] (int knobIndex, float value, Kind kind) { applied.push_back ({ { knobIndex, value }, kind }); });

    std::thread host ([&]
                      {
                          queue.push (15, 0.1f);
                          queue.push (15, 0.5f, Kind::setTo); // after the change: applied after it
                          queue.push (16, 0.5f, Kind::setTo);
                          queue.push (16, 30.0f);             // the host set it again: the set is done
                      });
    host.join();
    queue.drain();

    // Knob 15 gives two entries, since a setTo after a change does not replace it. Knob 16's setTo
    // is gone because the later changed push supersedes it.
    const std::vector<std::pair<Applied, Kind>> expected { { { 15, 0.1f }, Kind::changed },
                                                           { { 15, 0.5f }, Kind::setTo },
                                                           { { 16, 30.0f }, Kind::changed } };
    EXPECT_EQ (applied, expected);
}

TEST (ParameterChangeQueueTest, NothingIsAppliedOnceStopped)
{
    int applied = 0;
    ParameterChangeQueue queue ([&] (int, float, ParameterChangeQueue::Kind) { ++applied; });

    queue.push (0, 1.0f);
    // The push is never drained before stop(), so its value must not reach the callback
    // afterwards.
    queue.stop();
    queue.drain();
    EXPECT_EQ (applied, 0);
}
} // namespace
