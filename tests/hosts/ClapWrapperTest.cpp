#include "ClapTestHost.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
// The wrapper's own behaviour, on a probe plug-in that changes a parameter from the message
// thread inside a gesture. Run once with a host that offers its main loop (timer-support and
// posix-fd-support) and once with a host that offers neither.
class ClapWrapperTest : public ::testing::TestWithParam<bool>
{
protected:
    ClapTestHost host { ZVX_CLAP_PROBE, GetParam() };
};

constexpr clap_id trigger = 1, target = 2;
} // namespace

TEST_P (ClapWrapperTest, GesturesMadeInThePlugInReachTheHost)
{
    ASSERT_TRUE (host.createPlugin());

    host.queueParameterValue (trigger, 1.0);
    host.flushParameters();

    // The trigger itself came from the host and is not sent back; the probe's change of the
    // target arrives as begin, value, end.
    ASSERT_TRUE (host.pumpUntil ([&] { return host.getReceivedEvents().size() >= 3; }, 10s));

    const auto& events = host.getReceivedEvents();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (events[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (events[2].type, CLAP_EVENT_PARAM_GESTURE_END);

    for (const auto& event : events)
        EXPECT_EQ (event.paramId, target);

    EXPECT_NEAR (events[1].value, 7.5, 1.0e-4);

    // With the host's main loop the plug-in's message thread is the host's main thread.
    EXPECT_EQ (host.wasFlushRequestedOnMainThread(), GetParam());
    EXPECT_EQ (host.getWrongThreadCalls(), 0);
}

TEST_P (ClapWrapperTest, GesturesMadeWhileProcessingGoOutWithTheAudio)
{
    ASSERT_TRUE (host.createPlugin());
    ASSERT_TRUE (host.activate (48000.0, 32));

    std::vector<float> left (32), right (32);
    float* channels[] { left.data(), right.data() };

    host.queueParameterValue (trigger, 1.0);
    host.process (channels, channels, 2, 32);

    // Processing goes on while the message thread makes the change; the events come out of
    // one of the following blocks.
    ASSERT_TRUE (host.pumpUntil ([&]
    {
        host.process (channels, channels, 2, 32);
        return host.getReceivedEvents().size() >= 3;
    }, 10s));

    EXPECT_EQ (host.getReceivedEvents()[1].type, CLAP_EVENT_PARAM_VALUE);

    host.deactivate();
}

TEST_P (ClapWrapperTest, TheMainLoopIsGivenBackOnDestroy)
{
    ASSERT_TRUE (host.createPlugin());
    EXPECT_EQ (host.getNumTimers() > 0, GetParam());

    host.destroyPlugin();
    EXPECT_EQ (host.getNumTimers(), 0u);
    EXPECT_EQ (host.getNumWatchedFds(), 0u);
}

INSTANTIATE_TEST_SUITE_P (HostLoops, ClapWrapperTest, ::testing::Values (true, false),
                          [] (const auto& info) { return info.param ? "HostMainLoop" : "OwnMessageThread"; });
