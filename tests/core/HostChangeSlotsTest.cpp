#include "core/HostChangeSlots.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Applied
{
    int knobIndex;
    float value;
    bool carriesChannelOne = false;

    bool operator== (const Applied& other) const
    {
        return knobIndex == other.knobIndex && value == other.value && carriesChannelOne == other.carriesChannelOne;
    }
};

TEST (HostChangeSlotsTest, TakesTheLatestValuePerKnobInTheOrderOfChange)
{
    std::vector<Applied> applied;
    HostChangeSlots slots ([&] (int knobIndex, float value, const HostChangeSlots::ChannelOne*) { applied.push_back ({ knobIndex, value }); }, nullptr);

    std::thread host ([&]
                      {
                          slots.push (3, 1.0f);
                          slots.push (0, 2.0f);
                          slots.push (3, 4.0f); // replaces the first, and now comes after "0"
                          slots.push (22, 0.0f);
                          slots.push (23, 9.0f); // no such knob
                          slots.push (-1, 9.0f);
                      });
    host.join();
    slots.drain();

    EXPECT_EQ (applied, (std::vector<Applied> { { 0, 2.0f }, { 3, 4.0f }, { 22, 0.0f } }));

    applied.clear();
    slots.drain();
    EXPECT_TRUE (applied.empty());

    slots.push (0, 5.0f);
    slots.drain();
    EXPECT_EQ (applied, (std::vector<Applied> { { 0, 5.0f } }));
}

// Turning Dual Mono on counts in its place among the other changes, with channel 1 as it was
// then, even when Dual Mono was turned off again before the message thread took the slots.
TEST (HostChangeSlotsTest, DualMonoTurningOnKeepsItsPlaceAndChannelOne)
{
    std::vector<Applied> applied;
    float carriedAttack = 0.0f;
    HostChangeSlots slots ([&] (int knobIndex, float value, const HostChangeSlots::ChannelOne* channelOne)
                           {
                               applied.push_back ({ knobIndex, value, channelOne != nullptr });

                               if (channelOne != nullptr)
                                   carriedAttack = (*channelOne)[0];
                           },
                           nullptr);

    HostChangeSlots::ChannelOne channelOne {};
    channelOne[0] = 0.25f;

    std::thread host ([&]
                      {
                          slots.push (15, 0.1f);
                          slots.pushDualMonoOn (1.0f, channelOne);
                          slots.push (0, 0.5f);
                          slots.push (22, 0.0f);
                      });
    host.join();
    slots.drain();

    EXPECT_EQ (applied, (std::vector<Applied> { { 15, 0.1f }, { 22, 1.0f, true }, { 0, 0.5f }, { 22, 0.0f } }));
    EXPECT_EQ (carriedAttack, 0.25f);
}

// A host thread's change wakes the message thread, which applies it without waiting for a tick.
TEST (HostChangeSlotsTest, AChangeIsAppliedAsSoonAsTheMessageThreadWakes)
{
    std::vector<Applied> applied;
    int woken = 0;
    HostChangeSlots slots ([&] (int knobIndex, float value, const HostChangeSlots::ChannelOne*) { applied.push_back ({ knobIndex, value }); },
                           [&] { ++woken; });

    std::thread ([&] { slots.push (7, 3.0f); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return applied.size() == 1 && woken == 1; }));

    slots.wake();
    EXPECT_TRUE (pumpUntil ([&] { return woken == 2; }));
    EXPECT_EQ (applied, (std::vector<Applied> { { 7, 3.0f } }));
}

// A host thread that changes knob 0 and then knob 1, over and over without a pause:
// whenever the message thread takes the slots, it never has a value of knob 1 without the
// value knob 0 was given before it.
TEST (HostChangeSlotsTest, AChangeIsNeverTakenWithoutTheChangesItsThreadMadeBefore)
{
    float latest[2] = { 0.0f, 0.0f };
    int outOfOrder = 0;
    HostChangeSlots slots ([&] (int knobIndex, float value, const HostChangeSlots::ChannelOne*) { latest[knobIndex] = value; }, nullptr);

    constexpr int steps = 2000000;
    std::atomic<bool> done { false };
    std::thread host ([&]
                      {
                          for (int step = 1; step <= steps; ++step)
                          {
                              slots.push (0, (float) step);
                              slots.push (1, (float) step);
                          }

                          done = true;
                      });

    while (! done)
    {
        slots.drain();
        outOfOrder += latest[1] > latest[0] ? 1 : 0;
    }

    host.join();
    slots.drain();

    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (latest[0], (float) steps);
    EXPECT_EQ (latest[1], (float) steps);
}

TEST (HostChangeSlotsTest, NothingIsAppliedOnceStopped)
{
    int applied = 0;
    HostChangeSlots slots ([&] (int, float, const HostChangeSlots::ChannelOne*) { ++applied; }, nullptr);

    slots.push (0, 1.0f);
    slots.stop();
    slots.drain();
    EXPECT_EQ (applied, 0);
}
} // namespace
