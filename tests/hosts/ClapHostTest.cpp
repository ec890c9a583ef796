#include "ClapTestHost.h"
#include "HostileInputs.h"
#include "UnitOnALan.h"
#include "X11ParentWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace
{
struct ExpectedParameter
{
    clap_id id;
    const char* name;
    double max;
    double defaultValue;
    bool automatable;
    bool stepped;
};

constexpr ExpectedParameter expectedParameters[] = {
    { 0, "Attack", 255, 0, true, false },     { 1, "Release", 255, 0, true, false },
    { 2, "Input", 255, 0, true, false },      { 3, "Output", 255, 0, true, false },
    { 8, "Threshold", 255, 0, true, false },  { 10, "Mode", 10, 0, true, false },
    { 11, "ScFilter", 255, 0, true, false },  { 12, "Mix", 255, 0, true, false },
    { 17, "Input2", 255, 0, true, false },    { 15, "Attack2", 255, 0, true, false },
    { 18, "Output2", 255, 0, true, false },   { 19, "Threshold2", 255, 0, true, false },
    { 16, "Release2", 255, 0, true, false },  { 20, "ScFilter2", 255, 0, true, false },
    { 21, "Mix2", 255, 0, true, false },      { 14, "Bypass", 1, 0, true, true },
    { 5, "Autogain", 1, 0, true, true },      { 22, "Dual Mono", 1, 0, true, true },
    { 6, "Meter Image", 20, 0, false, true }, { 7, "Display Brightness", 15, 8, false, true },
};

// Hands out a byte vector in small pieces, or fails on the first read.
struct ByteReader
{
    const std::vector<char>& bytes;
    size_t position = 0;
    bool fails = false;

    clap_istream_t stream()
    {
        return { this, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
                 {
                     auto& self = *static_cast<ByteReader*> (s->ctx);

                     if (self.fails)
                         return -1;

                     const auto count = std::min<uint64_t> ({ size, 7, self.bytes.size() - self.position });
                     std::copy_n (self.bytes.data() + self.position, count, static_cast<char*> (buffer));
                     self.position += count;
                     return (int64_t) count;
                 } };
    }
};

// Takes at most a few bytes per call, as a host may.
struct ByteWriter
{
    std::vector<char> bytes;

    clap_ostream_t stream()
    {
        return { this, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
                 {
                     auto& self = *static_cast<ByteWriter*> (s->ctx);
                     const auto count = std::min<uint64_t> (size, 5);
                     self.bytes.insert (self.bytes.end(), static_cast<const char*> (buffer), static_cast<const char*> (buffer) + count);
                     return (int64_t) count;
                 } };
    }
};

class ClapHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (host.getFactory(), nullptr) << ZVX_CLAP_PLUGIN;
        ASSERT_TRUE (host.createPlugin());
        params = host.getExtension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        ASSERT_NE (params, nullptr);
    }

    double valueOf (clap_id id) const
    {
        double value = -1.0;
        EXPECT_TRUE (params->get_value (host.getPlugin(), id, &value));
        return value;
    }

    // Values pass through the parameters' single precision.
    static constexpr double precision = 1.0e-3;

    ClapTestHost host { ZVX_CLAP_PLUGIN, true };
    const clap_plugin_params_t* params = nullptr;
};
} // namespace

TEST_F (ClapHostTest, DescribesItselfAsTheRemoteControlEffect)
{
    EXPECT_TRUE (clap_version_is_compatible (host.getEntry()->clap_version));
    ASSERT_EQ (host.getFactory()->get_plugin_count (host.getFactory()), 1u);

    const auto& descriptor = *host.getFactory()->get_plugin_descriptor (host.getFactory(), 0);
    EXPECT_STREQ (descriptor.id, "com.ravolt.zentravoxv2");
    EXPECT_STREQ (descriptor.name, "Zentravoxv2");
    EXPECT_STREQ (descriptor.vendor, "Ravolt");
    EXPECT_STREQ (descriptor.version, "2.6.0");
    EXPECT_STREQ (descriptor.description, "A remote Control for the Ravolt Zentravox by Ravolt Tonwerke");
    ASSERT_NE (descriptor.features, nullptr);
    EXPECT_STREQ (descriptor.features[0], "audio-effect");
    EXPECT_EQ (descriptor.features[1], nullptr);

    EXPECT_EQ (host.getFactory()->get_plugin_descriptor (host.getFactory(), 1), nullptr);
    EXPECT_EQ (host.getFactory()->create_plugin (host.getFactory(), nullptr, descriptor.id), nullptr);
}

TEST_F (ClapHostTest, ListsTheTwentyParametersInOrder)
{
    ASSERT_EQ (params->count (host.getPlugin()), 20u);

    for (uint32_t index = 0; index < 20; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);

        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (host.getPlugin(), index, &info));
        EXPECT_EQ (info.id, expected.id);
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, expected.automatable);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped);
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_BYPASS), 0u);
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, expected.max);
        EXPECT_EQ (info.default_value, expected.defaultValue);
        EXPECT_EQ (valueOf (expected.id), expected.defaultValue);
    }

    clap_param_info_t info {};
    EXPECT_FALSE (params->get_info (host.getPlugin(), 20, &info));

    for (clap_id unused : { 4u, 9u, 13u, 23u })
    {
        double value = 0.0;
        EXPECT_FALSE (params->get_value (host.getPlugin(), unused, &value)) << unused;
    }
}

TEST_F (ClapHostTest, ConvertsBetweenValuesAndText)
{
    struct Case
    {
        clap_id id;
        double value;
    };

    for (const auto& c : { Case { 0, 127.5 }, Case { 10, 5.25 }, Case { 14, 1.0 }, Case { 14, 0.0 }, Case { 6, 17.0 }, Case { 7, 3.0 } })
    {
        SCOPED_TRACE (c.id);
        char text[64] {};
        ASSERT_TRUE (params->value_to_text (host.getPlugin(), c.id, c.value, text, sizeof (text)));
        EXPECT_GT (std::strlen (text), 0u);

        double back = -1.0;
        ASSERT_TRUE (params->text_to_value (host.getPlugin(), c.id, text, &back));
        EXPECT_NEAR (back, c.value, precision) << text;
    }

    char small[2] {};
    EXPECT_TRUE (params->value_to_text (host.getPlugin(), 0, 200.0, small, sizeof (small)));
    EXPECT_EQ (small[1], '\0');

    double value = 0.0;
    EXPECT_FALSE (params->text_to_value (host.getPlugin(), 4, "1", &value));
    EXPECT_FALSE (params->value_to_text (host.getPlugin(), 4, 1.0, small, sizeof (small)));
}

TEST_F (ClapHostTest, ParameterEventsFromTheHostSetTheValues)
{
    // While inactive, through a flush.
    host.queueParameterValue (10, 5.0);
    host.queueParameterValue (7, 12.0);
    host.queueParameterValue (4, 1.0);  // no such parameter: ignored
    host.queueParameterValue (0, 999.0); // beyond the range: limited
    host.flushParameters();

    EXPECT_NEAR (valueOf (10), 5.0, precision);
    EXPECT_EQ (valueOf (7), 12.0);
    EXPECT_NEAR (valueOf (0), 255.0, precision);

    // While processing, with the audio.
    ASSERT_TRUE (host.activate (48000.0, 64));

    std::vector<float> left (64), right (64);
    float* channels[] { left.data(), right.data() };
    host.queueParameterValue (14, 1.0);
    host.queueParameterValue (3, 42.5);
    EXPECT_EQ (host.process (channels, channels, 2, 64), CLAP_PROCESS_CONTINUE);

    host.deactivate();

    EXPECT_EQ (valueOf (14), 1.0);
    EXPECT_NEAR (valueOf (3), 42.5, precision);

    // The host's own changes are not sent back to it.
    EXPECT_TRUE (host.getReceivedEvents().empty());
}

TEST_F (ClapHostTest, ChangesThatAHostValueCausesInOtherParametersAreReported)
{
    // Switching Dual Mono on copies each channel-one knob to its channel-two twin.
    host.queueParameterValue (0, 100.0);
    host.queueParameterValue (22, 1.0);
    host.flushParameters();

    const auto attack2Reported = [&]
    {
        for (const auto& event : host.getReceivedEvents())
            if (event.type == CLAP_EVENT_PARAM_VALUE && event.paramId == 15)
                return true;

        return false;
    };

    ASSERT_TRUE (host.pumpUntil (attack2Reported, 10s));
    EXPECT_NEAR (valueOf (15), 100.0, precision);

    for (const auto& event : host.getReceivedEvents())
    {
        EXPECT_NE (event.paramId, 0u);  // the host's own values are not echoed
        EXPECT_NE (event.paramId, 22u);
        EXPECT_EQ (event.type, CLAP_EVENT_PARAM_VALUE); // no user gesture is involved
    }
}

TEST_F (ClapHostTest, StateSavedByTheHostIsRestored)
{
    host.queueParameterValue (0, 128.0);
    host.queueParameterValue (22, 1.0);
    host.queueParameterValue (7, 15.0);
    host.flushParameters();

    const auto* state = host.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_NE (state, nullptr);

    ByteWriter writer;
    const auto output = writer.stream();
    ASSERT_TRUE (state->save (host.getPlugin(), &output));
    ASSERT_FALSE (writer.bytes.empty());

    ClapTestHost other { ZVX_CLAP_PLUGIN, true };
    ASSERT_TRUE (other.createPlugin());
    const auto* otherState = other.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    const auto* otherParams = other.getExtension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    ByteReader reader { writer.bytes };
    const auto input = reader.stream();
    ASSERT_TRUE (otherState->load (other.getPlugin(), &input));

    for (const auto& [id, expected] : { std::pair<clap_id, double> { 0, 128.0 }, { 22, 1.0 }, { 7, 15.0 }, { 1, 0.0 } })
    {
        double value = -1.0;
        ASSERT_TRUE (otherParams->get_value (other.getPlugin(), id, &value));
        EXPECT_NEAR (value, expected, precision) << id;
    }

    // The host is told to read the new values, and no change goes back as if made by the user.
    EXPECT_EQ (other.getRescans(), 1);
    EXPECT_TRUE (other.getReceivedEvents().empty());
}

TEST_F (ClapHostTest, BrokenStateStreamsAreRefused)
{
    const auto* state = host.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    host.queueParameterValue (0, 10.0);
    host.flushParameters();

    const std::vector<char> nothing;
    ByteReader empty { nothing };
    const auto emptyStream = empty.stream();
    EXPECT_FALSE (state->load (host.getPlugin(), &emptyStream));

    const std::vector<char> someBytes (100, 'x');
    ByteReader failing { someBytes, 0, true };
    const auto failingStream = failing.stream();
    EXPECT_FALSE (state->load (host.getPlugin(), &failingStream));

    EXPECT_NEAR (valueOf (0), 10.0, precision);
}

TEST_F (ClapHostTest, HostileStatesAreReadSafely)
{
    const auto* state = host.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    host.queueParameterValue (0, 10.0);
    host.flushParameters();

    for (const auto& hostile : hostileStates())
    {
        SCOPED_TRACE (hostile.name);
        ByteReader reader { hostile.blob };
        const auto input = reader.stream();
        state->load (host.getPlugin(), &input);
        EXPECT_NEAR (valueOf (0), hostile.taken ? 100.0 : 10.0, precision);
    }
}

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

TEST_F (ClapHostTest, AudioPassesThroughUnchanged)
{
    const auto* ports = host.getExtension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    for (bool isInput : { true, false })
    {
        ASSERT_EQ (ports->count (host.getPlugin(), isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports->get (host.getPlugin(), 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    }

    constexpr uint32_t numFrames = 256;
    ASSERT_TRUE (host.activate (48000.0, numFrames));

    std::vector<float> in[2], out[2];

    for (int channel = 0; channel < 2; ++channel)
    {
        for (uint32_t sample = 0; sample < numFrames; ++sample)
            in[channel].push_back (std::sin ((float) sample * 0.05f + (float) channel));

        out[channel].assign (numFrames, 7.0f);
    }

    float* inputs[] { in[0].data(), in[1].data() };
    float* outputs[] { out[0].data(), out[1].data() };

    for (uint32_t frames : { numFrames, 17u })
    {
        EXPECT_EQ (host.process (inputs, outputs, 2, frames), CLAP_PROCESS_CONTINUE);

        for (int channel = 0; channel < 2; ++channel)
            for (uint32_t sample = 0; sample < frames; ++sample)
                ASSERT_EQ (out[channel][sample], in[channel][sample]);
    }

    // In place, as hosts with paired ports do it.
    const auto original = in[0];
    EXPECT_EQ (host.process (inputs, inputs, 2, numFrames), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (in[0], original);

    // A block longer than announced is an error, not an overrun.
    std::vector<float> longBlock (numFrames * 2);
    float* longChannels[] { longBlock.data(), longBlock.data() };
    EXPECT_EQ (host.process (longChannels, longChannels, 2, numFrames * 2), CLAP_PROCESS_ERROR);

    host.deactivate();
}

TEST_F (ClapHostTest, ReportsNoLatencyAndNoTail)
{
    const auto* latency = host.getExtension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    const auto* tail = host.getExtension<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (latency->get (host.getPlugin()), 0u);
    EXPECT_EQ (tail->get (host.getPlugin()), 0u);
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
