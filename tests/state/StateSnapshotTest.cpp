#include "state/StateIdentifiers.h"
#include "state/StateSnapshot.h"
#include "state/StateWrite.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST (StateSnapshotTest, FollowsTheWatchedRootPropertiesOnly)
{
    juce::ValueTree state ("ZENTRA");
    state.setProperty (Ids::SERIAL, "ZX26000001", nullptr);
    juce::ValueTree child (Ids::DEVICE_IP);
    state.appendChild (child, nullptr);
    RVL::StateSnapshot snapshot (state, { Ids::SERIAL, Ids::DEVICE_IP });

    EXPECT_EQ (snapshot[Ids::SERIAL].toString(), "ZX26000001");
    EXPECT_TRUE (snapshot[Ids::DEVICE_IP].isVoid());

    state.setProperty (Ids::DEVICE_IP, "10.0.0.2", nullptr);
    child.setProperty (Ids::DEVICE_IP, "10.0.0.3", nullptr);
    state.setProperty (Ids::DEVICE_NAME, "ZENTRA", nullptr);

    EXPECT_EQ (snapshot[Ids::DEVICE_IP].toString(), "10.0.0.2");
    EXPECT_TRUE (snapshot[Ids::DEVICE_NAME].isVoid()) << "not watched";
}

TEST (StateSnapshotTest, TakesTheValuesOfAReplacingTree)
{
    juce::ValueTree state ("ZENTRA");
    state.setProperty (Ids::SERIAL, "ZX26000001", nullptr);
    RVL::StateSnapshot snapshot (state, { Ids::SERIAL, Ids::SERVER });

    juce::ValueTree replacement ("ZENTRA");
    replacement.setProperty (Ids::SERVER, true, nullptr);
    state = replacement;

    EXPECT_TRUE (snapshot[Ids::SERIAL].isVoid());
    EXPECT_TRUE ((bool) snapshot[Ids::SERVER]);
    EXPECT_EQ (snapshot.currentTree(), replacement);
}

TEST (StateWriteTest, WritesFromAnotherThreadLandOnTheMessageThreadEvenWithoutTheWriter)
{
    juce::ValueTree state ("ZENTRA");
    std::thread ([state]
                 {
                     RVL::StateWrite::setProperty (state, Ids::SERIAL, "ZX26000001");
                     RVL::StateWrite::appendChild (state, juce::ValueTree (Ids::SERIAL_ARRAY));
                 })
        .join();

    EXPECT_FALSE (state.hasProperty (Ids::SERIAL)) << "posted, not written on the calling thread";
    EXPECT_TRUE (pumpUntil ([&] { return state.getNumChildren() == 1; }));
    EXPECT_EQ (state[Ids::SERIAL].toString(), "ZX26000001");

    RVL::StateWrite::setProperty (state, Ids::SERIAL, "ZX26000002");
    EXPECT_EQ (state[Ids::SERIAL].toString(), "ZX26000002") << "written at once on the message thread";
}
} // namespace
