// The CLAP host tests that need neither the network nor an X display; they run on Linux and,
// in the Windows host, under wine.
#include "ClapHostTest.h"
#include "HostileInputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// One row per parameter, giving what the params extension must report at that index; min_value is
// 0 for every row, so it is not stored.
struct ExpectedParameter
{
    clap_id id;
    const char* name;
    double max;
    double defaultValue;
    bool automatable;
    bool stepped;
};

// The rows are in index order, not id order: ids 4, 9, 13 and 23 are absent and 15–17 are
// shuffled, so index 8 holds id 17. Only the last two rows are not automatable, and only Display
// Brightness has a non-zero default (8).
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
    // Held by reference, so the vector must outlive the reader and every stream made from it.
    const std::vector<char>& bytes;
    // Offset of the next byte to hand out; it only grows.
    size_t position = 0;
    // When set, every read returns -1 without moving the position.
    bool fails = false;

    // The stream's ctx is this reader, so the reader must stay in place while the stream is in
    // use.
    clap_istream_t stream()
    {
        return { this, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
                 {
                     auto& self = *static_cast<ByteReader*> (s->ctx);

                     if (self.fails)
                         return -1;

                     // Each read yields at most 7 bytes, fewer if the caller asks for fewer or
                     // fewer remain, and 0 at the end; 20 bytes read with size 100 come as 7, 7,
                     // 6, then 0. The loader must therefore loop over short reads.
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
                     // At most 5 bytes are taken per call and the count is returned, so save must
                     // retry with the remainder; a 12-byte write lands as 5, 5, 2.
                     const auto count = std::min<uint64_t> (size, 5);
                     self.bytes.insert (self.bytes.end(), static_cast<const char*> (buffer), static_cast<const char*> (buffer) + count);
                     return (int64_t) count;
                 } };
    }
};
} // namespace

// Checks the entry's CLAP version, a factory holding exactly one descriptor with the expected
// strings and a single feature, and refusals at the factory's edges.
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

    // Index 1 is past the only descriptor.
    EXPECT_EQ (host.getFactory()->get_plugin_descriptor (host.getFactory(), 1), nullptr);
    // Creation with a null host must fail rather than produce a plug-in.
    EXPECT_EQ (host.getFactory()->create_plugin (host.getFactory(), nullptr, descriptor.id), nullptr);
}

TEST_F (ClapHostTest, ListsTheTwentyParametersInOrder)
{
    ASSERT_EQ (params->count (host.getPlugin()), 20u);

    // Index i must match row i of the table, which ties the order as well as the contents.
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
        // No parameter may be hidden, read-only or marked as the bypass parameter, not even Bypass
        // (id 14).
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_BYPASS), 0u);
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, expected.max);
        EXPECT_EQ (info.default_value, expected.defaultValue);
        // A fresh plug-in's live value must equal its declared default.
        EXPECT_EQ (valueOf (expected.id), expected.defaultValue);
    }

    clap_param_info_t info {};
    // Index 20 is one past the end.
    EXPECT_FALSE (params->get_info (host.getPlugin(), 20, &info));

    // Ids absent from the table must have no value.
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

    // Each value goes to text and back and must return within precision: a fractional 127.5 on a
    // 0–255 knob, 5.25 on Mode, both states of Bypass, and values on the two non-automatable
    // parameters.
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

    // A two-byte buffer holds one character; the conversion still succeeds and must end the string
    // at the last byte.
    char small[2] {};
    EXPECT_TRUE (params->value_to_text (host.getPlugin(), 0, 200.0, small, sizeof (small)));
    EXPECT_EQ (small[1], '\0');

    double value = 0.0;
    // Id 4 is not a parameter, so both directions fail.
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
    // Delivered through params->flush while inactive; the queue is emptied afterwards.
    host.flushParameters();

    EXPECT_NEAR (valueOf (10), 5.0, precision);
    EXPECT_EQ (valueOf (7), 12.0);
    // 999 is limited to the maximum of 255.
    EXPECT_NEAR (valueOf (0), 255.0, precision);

    // While processing, with the audio.
    ASSERT_TRUE (host.activate (48000.0, 64));

    std::vector<float> left (64), right (64);
    float* channels[] { left.data(), right.data() };
    // These reach the plug-in through the in_events of the next process call.
    host.queueParameterValue (14, 1.0);
    host.queueParameterValue (3, 42.5);
    // The same buffers serve as input and output.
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

    // Looks for a value on Attack2 (id 15), the channel-two twin of Attack (id 0).
    const auto attack2Reported = [&]
    {
        for (const auto& event : host.getReceivedEvents())
            if (event.type == CLAP_EVENT_PARAM_VALUE && event.paramId == 15)
                return true;

        return false;
    };

    // The copy reaches the host asynchronously, so the main loop is pumped for up to 10 seconds.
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

    // The writer takes 5 bytes per call, so save must loop.
    ByteWriter writer;
    const auto output = writer.stream();
    ASSERT_TRUE (state->save (host.getPlugin(), &output));
    ASSERT_FALSE (writer.bytes.empty());

    // A second host with its own plug-in instance, which starts at the defaults.
    ClapTestHost other { ZVX_CLAP_PLUGIN, true };
    ASSERT_TRUE (other.createPlugin());
    const auto* otherState = other.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    const auto* otherParams = other.getExtension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    // The saved bytes come back 7 at a time.
    ByteReader reader { writer.bytes };
    const auto input = reader.stream();
    ASSERT_TRUE (otherState->load (other.getPlugin(), &input));

    // Release (id 1) was never set and must still read its default 0 after loading.
    for (const auto& [id, expected] : { std::pair<clap_id, double> { 0, 128.0 }, { 22, 1.0 }, { 7, 15.0 }, { 1, 0.0 } })
    {
        double value = -1.0;
        ASSERT_TRUE (otherParams->get_value (other.getPlugin(), id, &value));
        EXPECT_NEAR (value, expected, precision) << id;
    }

    // The host is told to read the new values, and no change goes back as if made by the user.
    EXPECT_EQ (other.getRescans(), 1);
    // Values restored by load must not be pushed out as parameter events.
    EXPECT_TRUE (other.getReceivedEvents().empty());
}

TEST_F (ClapHostTest, BrokenStateStreamsAreRefused)
{
    const auto* state = host.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    host.queueParameterValue (0, 10.0);
    host.flushParameters();

    // The first read returns 0, so the stream holds no state at all.
    const std::vector<char> nothing;
    ByteReader empty { nothing };
    const auto emptyStream = empty.stream();
    EXPECT_FALSE (state->load (host.getPlugin(), &emptyStream));

    const std::vector<char> someBytes (100, 'x');
    // The first read returns -1.
    ByteReader failing { someBytes, 0, true };
    const auto failingStream = failing.stream();
    EXPECT_FALSE (state->load (host.getPlugin(), &failingStream));

    // Both refused loads must leave the value 10 set beforehand.
    EXPECT_NEAR (valueOf (0), 10.0, precision);
}

TEST_F (ClapHostTest, HostileStatesAreReadSafely)
{
    const auto* state = host.getExtension<clap_plugin_state_t> (CLAP_EXT_STATE);
    host.queueParameterValue (0, 10.0);
    host.flushParameters();

    // Each entry has a name, a blob and a taken flag; only Attack's resulting value is checked,
    // 100 for blobs flagged taken and 10 otherwise.
    for (const auto& hostile : hostileStates())
    {
        SCOPED_TRACE (hostile.name);
        ByteReader reader { hostile.blob };
        const auto input = reader.stream();
        // The result of load is not checked; only the value it leaves behind matters.
        state->load (host.getPlugin(), &input);
        EXPECT_NEAR (valueOf (0), hostile.taken ? 100.0 : 10.0, precision);
    }
}
TEST_F (ClapHostTest, AudioPassesThroughUnchanged)
{
    const auto* ports = host.getExtension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    // Each direction must offer exactly one stereo main port.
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
        // A sine offset by the channel number, so the two channels differ.
        for (uint32_t sample = 0; sample < numFrames; ++sample)
            in[channel].push_back (std::sin ((float) sample * 0.05f + (float) channel));

        // Outputs start at 7 so any sample left unwritten shows up.
        out[channel].assign (numFrames, 7.0f);
    }

    float* inputs[] { in[0].data(), in[1].data() };
    float* outputs[] { out[0].data(), out[1].data() };

    // A second block of 17 frames, shorter than the 256 announced; only its first 17 samples are
    // compared.
    for (uint32_t frames : { numFrames, 17u })
    {
        EXPECT_EQ (host.process (inputs, outputs, 2, frames), CLAP_PROCESS_CONTINUE);

        for (int channel = 0; channel < 2; ++channel)
            for (uint32_t sample = 0; sample < frames; ++sample)
                ASSERT_EQ (out[channel][sample], in[channel][sample]);
    }

    // In place, as hosts with paired ports do it.
    const auto original = in[0];
    // Input and output are the same buffers; the data must come out unchanged.
    EXPECT_EQ (host.process (inputs, inputs, 2, numFrames), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (in[0], original);

    // A block longer than announced is an error, not an overrun.
    std::vector<float> longBlock (numFrames * 2);
    // Both channel pointers share one 512-sample buffer, twice the 256 frames given to activate.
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
