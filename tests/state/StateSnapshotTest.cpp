/*
 * Checks that StateSnapshot reads only the watched properties of a ValueTree's root, ignoring
 * children and unwatched properties. It also checks that the snapshot follows a tree assigned over
 * the watched one.
 */
#include "state/StateIdentifiers.h"
#include "state/StateSnapshot.h"

#include <gtest/gtest.h>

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
    // Assigning replaces the tree the snapshot holds. SERIAL goes void because the replacement
    // lacks it.
    state = replacement;

    EXPECT_TRUE (snapshot[Ids::SERIAL].isVoid());
    EXPECT_TRUE ((bool) snapshot[Ids::SERVER]);
    EXPECT_EQ (snapshot.currentTree(), replacement);
}
} // namespace
