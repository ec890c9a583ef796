#include "ClapHostTest.h"
#include "HostileInputs.h"
#include "support/RealtimeProbe.h"
#include "UnitOnALan.h"
#include "X11ParentWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// The plug-in on a private network with a simulated unit, made before the host loads it.
class ClapHostOnALanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (lan.ok()) << lan.error();
        setenv ("RVL_DEVICE_HTTP_PORT", std::to_string (UnitOnALan::httpPort).c_str(), 1);
        host = std::make_unique<ClapTestHost> (ZVX_CLAP_PLUGIN, true);
        ASSERT_TRUE (host->createPlugin());
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        params = host->getExtension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        ASSERT_NE (params, nullptr);
    }

    double attack() const
    {
        double value = -1.0;
        params->get_value (host->getPlugin(), 0, &value);
        return value;
    }

    bool attackBecomes (double value, std::chrono::milliseconds limit)
    {
        return host->pumpUntil ([this, value] { return std::abs (attack() - value) < 1.0e-3; }, limit);
    }

    UnitOnALan lan;
    std::unique_ptr<ClapTestHost> host;
    const clap_plugin_params_t* params = nullptr;
};
} // namespace

// Reports built to break the parser, from the unit's own address, one at a time: the
// plug-in stays up and still follows the unit's next good report.
TEST_F (ClapHostOnALanTest, HostileReportsFromTheUnitBreakNothing)
{
    ASSERT_TRUE (attackBecomes (100.0, 30s)) << attack();

    for (const auto& payload : hostileReports())
    {
        ASSERT_TRUE (lan.sendReport (payload));
        host->pumpUntil ([] { return false; }, 300ms);
        EXPECT_NEAR (attack(), 100.0, 1.0e-3);
    }

    ASSERT_TRUE (lan.sendReport (R"({"knobs":[[55,0,0,0,0]], "comp":[7,8]})"));
    EXPECT_TRUE (attackBecomes (55.0, 30s)) << attack();
}
TEST_F (ClapHostTest, EditorOpensInTheHostWindowAndCloses)
{
    const X11ParentWindow parent;
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";

    const auto* gui = host.getExtension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* plugin = host.getPlugin();
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (plugin, "win32", false));

    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.getWindow();
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));
    EXPECT_TRUE (host.pumpUntil ([&] { return parent.getNumChildren() == 1; }, 10s));

    EXPECT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    EXPECT_TRUE (host.pumpUntil ([&] { return parent.getNumChildren() == 0; }, 10s));
    EXPECT_FALSE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (host.getWrongThreadCalls(), 0);
}

TEST_F (ClapHostTest, EditorTakesTheSizesTheHostSettlesOn)
{
    const X11ParentWindow parent;
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";

    const auto* gui = host.getExtension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* plugin = host.getPlugin();
    ASSERT_TRUE (host.showEditorIn (parent.getWindow()));

    uint32_t initialWidth = 0, initialHeight = 0;
    ASSERT_TRUE (gui->get_size (plugin, &initialWidth, &initialHeight));

    // Whatever the host proposes, the adjusted size is one the editor keeps: adjusting it again
    // changes nothing, and setting it gives the window that size.
    for (const auto& [proposedWidth, proposedHeight] : { std::pair<uint32_t, uint32_t> { 1200, 500 }, { 300, 900 }, { initialWidth, initialHeight } })
    {
        uint32_t width = proposedWidth, height = proposedHeight;
        ASSERT_TRUE (gui->adjust_size (plugin, &width, &height));

        uint32_t againWidth = width, againHeight = height;
        ASSERT_TRUE (gui->adjust_size (plugin, &againWidth, &againHeight));
        EXPECT_NEAR (againWidth, width, 1);
        EXPECT_NEAR (againHeight, height, 1);

        if (! gui->can_resize (plugin))
        {
            EXPECT_EQ (width, initialWidth);
            EXPECT_EQ (height, initialHeight);
            continue;
        }

        ASSERT_TRUE (gui->set_size (plugin, width, height));
        uint32_t actualWidth = 0, actualHeight = 0;
        ASSERT_TRUE (gui->get_size (plugin, &actualWidth, &actualHeight));
        EXPECT_NEAR (actualWidth, width, 1);
        EXPECT_NEAR (actualHeight, height, 1);

        clap_gui_resize_hints_t hints {};
        ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));

        // Whole pixels: the height is the width at the hinted ratio, to within one pixel.
        if (hints.preserve_aspect_ratio)
            EXPECT_NEAR ((double) height, (double) width * hints.aspect_ratio_height / hints.aspect_ratio_width, 1.0);
    }

    // The host asked for these sizes itself; the plug-in does not ask it back.
    EXPECT_EQ (host.getResizeRequests(), 0);
    gui->destroy (plugin);
}

TEST_F (ClapHostTest, ShutsDownCleanly)
{
    // The plug-in runs its message loop on the host's main loop and gives it all back.
    EXPECT_EQ (host.getNumTimers(), 1u);
    EXPECT_GE (host.getNumWatchedFds(), 1u);

    ASSERT_TRUE (host.activate (44100.0, 128));
    host.deactivate();

    host.destroyPlugin();
    EXPECT_EQ (host.getNumTimers(), 0u);
    EXPECT_EQ (host.getNumWatchedFds(), 0u);
    EXPECT_EQ (host.getWrongThreadCalls(), 0);
}

TEST_F (ClapHostTest, ProcessingNeitherLocksNorAllocates)
{
    // The audio thread must never wait for another thread nor for the allocator.
    constexpr uint32_t numFrames = 256;
    ASSERT_TRUE (host.activate (48000.0, numFrames));

    std::vector<float> left (numFrames, 0.25f), right (numFrames, -0.25f);
    float* channels[] { left.data(), right.data() };
    host.process (channels, channels, 2, numFrames);

    std::size_t allocations = 0, locks = 0;
    {
        const RealtimeProbe probe;

        for (int block = 0; block < 100; ++block)
            host.process (channels, channels, 2, block % 2 == 0 ? numFrames : 17u);

        allocations = probe.allocations();
        locks = probe.locks();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    host.deactivate();
}

TEST (ClapHostLoopTest, InstancesComeAndGoWhileTheHostAutomatesThem)
{
    // The host creates and destroys plug-ins on its main thread (here, this one) and plays the
    // audio with the automation on a thread of its own; the plug-in's messages run on the
    // host's main loop when the host offers one, and on JUCE's own thread otherwise. Dual Mono
    // makes the plug-in change Attack2 by itself. Every other instance goes at once, with that
    // change maybe under way; the others first show that it was reported to the host.
    constexpr int cycles = 40;
    constexpr clap_id attack = 0, attack2 = 15, dualMono = 22;

    for (const bool offersMainLoop : { true, false })
    {
        SCOPED_TRACE (offersMainLoop ? "host main loop" : "JUCE's message thread");
        ClapTestHost host { ZVX_CLAP_PLUGIN, offersMainLoop };

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            SCOPED_TRACE (cycle);
            ASSERT_TRUE (host.createPlugin());
            host.clearReceivedEvents();
            const auto attackValue = 5.0 * (cycle + 1);
            ASSERT_TRUE (host.activate (48000.0, 128));

            std::thread audio ([&]
            {
                std::vector<float> left (128), right (128);
                float* channels[] { left.data(), right.data() };

                for (int block = 0; block < 8; ++block)
                {
                    host.queueParameterValue (attack, attackValue);
                    host.queueParameterValue (dualMono, block % 2 == 0 ? 1.0 : 0.0);
                    host.process (channels, channels, 2, 128);
                }

                host.queueParameterValue (dualMono, 1.0);
                host.process (channels, channels, 2, 128);
            });

            audio.join();
            host.deactivate();

            if (cycle % 2 == 1)
            {
                const auto attack2Reported = [&]
                {
                    for (const auto& event : host.getReceivedEvents())
                        if (event.type == CLAP_EVENT_PARAM_VALUE && event.paramId == attack2 && std::abs (event.value - attackValue) < 1.0e-3)
                            return true;

                    return false;
                };

                EXPECT_TRUE (host.pumpUntil (attack2Reported, 10s));
            }

            host.destroyPlugin();
        }

        EXPECT_EQ (host.getNumTimers(), 0u);
        EXPECT_EQ (host.getWrongThreadCalls(), 0);
    }
}
