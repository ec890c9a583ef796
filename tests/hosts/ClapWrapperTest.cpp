#include "ClapTestHost.h"
#include "X11ParentWindow.h"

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

constexpr clap_id trigger = 1, target = 2, grow = 3;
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

TEST_P (ClapWrapperTest, AnEditorThatResizesItselfAsksTheHostToFollow)
{
    const X11ParentWindow parent;
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";
    ASSERT_TRUE (host.createPlugin());

    const auto* gui = host.getExtension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* plugin = host.getPlugin();
    ASSERT_TRUE (host.showEditorIn (parent.getWindow()));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (width, 2 * height);

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, 2 * hints.aspect_ratio_height);

    uint32_t adjustedWidth = 1000, adjustedHeight = 1000;
    ASSERT_TRUE (gui->adjust_size (plugin, &adjustedWidth, &adjustedHeight));
    EXPECT_EQ (adjustedWidth, 1000u);
    EXPECT_EQ (adjustedHeight, 500u);

    host.queueParameterValue (grow, 1.0);
    host.flushParameters();
    ASSERT_TRUE (host.pumpUntil ([&] { return host.getResizeRequests() > 0; }, 10s));

    EXPECT_EQ (host.getRequestedWidth(), width * 3 / 2);
    EXPECT_EQ (host.getRequestedHeight(), height * 3 / 2);

    uint32_t newWidth = 0, newHeight = 0;
    ASSERT_TRUE (gui->get_size (plugin, &newWidth, &newHeight));
    EXPECT_EQ (newWidth, host.getRequestedWidth());
    EXPECT_EQ (newHeight, host.getRequestedHeight());

    gui->destroy (plugin);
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
