/*
 * Tests the built CLAP module the way a Windows host loads it: the fixture loads the library,
 * takes clap_entry and its factory, creates one plug-in and fetches its params extension, and each
 * test then drives the plug-in through the CLAP C interface alone. ValueEvents turns a vector of
 * parameter value events into an input event list, and ignoredEvents accepts any output event, so
 * flush and process run without a host event queue. Every plug-in made by create() is kept in
 * plugins and destroyed in TearDown before deinit and FreeLibrary, because their code lives in the
 * module.
 */
#include "ExpectedParameters.h"

#include "clap/interface/clap_extensions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The host answers every extension query with nullptr and ignores restart, process and callback
// requests, so the plug-in must work with a host offering no extensions.
const clap_host_t host {
    CLAP_VERSION_INIT,
    nullptr,
    "zvx_windows_host",
    "Ravolt",
    "",
    "1.0.0",
    [] (const clap_host_t*, const char*) -> const void* { return nullptr; },
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {}
};

// Parameter value events for process or params flush.
struct ValueEvents
{
    std::vector<clap_event_param_value_t> values;

    // The list carries a pointer to this object as its context, so this ValueEvents must outlive
    // the list, and add() must not be called while the list is in use, since push_back may move
    // the events that get returns; the index is not bounds-checked.
    clap_input_events_t list() const
    {
        return { const_cast<ValueEvents*> (this),
                 [] (const clap_input_events_t* l) { return (uint32_t) static_cast<ValueEvents*> (l->ctx)->values.size(); },
                 [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
                 {
                     return &static_cast<ValueEvents*> (l->ctx)->values[index].header;
                 } };
    }

    void add (clap_id id, double value)
    {
        clap_event_param_value_t event {};
        // Every event sits at sample time 0 with no flags, so all apply at the start of the block,
        // in the order they were added.
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        event.note_id = -1;
        // In CLAP, -1 for note, port, channel and key means the event is not limited to any one of
        // them.
        event.port_index = event.channel = event.key = -1;
        event.value = value;
        values.push_back (event);
    }
};

// Reports every output event as accepted and discards it.
const clap_output_events_t ignoredEvents { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

// Loads the built CLAP module with LoadLibrary and creates its plug-in through clap_entry,
// as a CLAP host on Windows does.
class ClapHostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ZVX_CLAP_MODULE is a path with forward slashes, turned into backslashes before
        // LoadLibraryA.
        std::string path (ZVX_CLAP_MODULE);
        std::replace (path.begin(), path.end(), '/', '\\');
        module = LoadLibraryA (path.c_str());
        // An ASSERT here ends SetUp early; TearDown still runs and checks entry and module for
        // null, and plugins is then empty.
        ASSERT_NE (module, nullptr) << ZVX_CLAP_MODULE;
        entry = reinterpret_cast<const clap_plugin_entry_t*> (GetProcAddress (module, "clap_entry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry->init (ZVX_CLAP_MODULE));
        factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE (factory, nullptr);
        plugin = create();
        ASSERT_NE (plugin, nullptr);
        params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        ASSERT_NE (params, nullptr);
    }

    void TearDown() override
    {
        // Plug-ins go first, then deinit, then the library; destroying a plug-in after FreeLibrary
        // would call into unloaded code.
        for (auto* p : plugins)
            p->destroy (p);

        if (entry != nullptr)
            entry->deinit();

        if (module != nullptr)
            FreeLibrary (module);
    }

    // Returns nullptr when creation or init fails; only plug-ins that initialised are recorded for
    // TearDown.
    const clap_plugin_t* create()
    {
        auto* created = factory->create_plugin (factory, &host, "com.ravolt.zentravoxv2");

        if (created == nullptr || ! created->init (created))
            return nullptr;

        plugins.push_back (created);
        return created;
    }

    double valueOf (const clap_plugin_t* p, clap_id id) const
    {
        // Stays -1 when get_value fails, which the EXPECT also reports together with the id.
        double value = -1.0;
        EXPECT_TRUE (params->get_value (p, id, &value)) << id;
        return value;
    }

    HMODULE module = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    std::vector<const clap_plugin_t*> plugins;
};
} // namespace

TEST_F (ClapHostedPluginTest, DescribesItselfAsTheRemoteControlEffect)
{
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    const auto& descriptor = *factory->get_plugin_descriptor (factory, 0);
    EXPECT_STREQ (descriptor.id, "com.ravolt.zentravoxv2");
    EXPECT_STREQ (descriptor.name, "Zentravoxv2");
    EXPECT_STREQ (descriptor.vendor, "Ravolt");
    EXPECT_STREQ (descriptor.version, "2.6.0");
    ASSERT_NE (descriptor.features, nullptr);
    EXPECT_STREQ (descriptor.features[0], "audio-effect");
}

// Listing order and id differ: index 4 is "Threshold" with id 8, so info.id is checked against the
// table and not the index.
TEST_F (ClapHostedPluginTest, ListsTheTwentyParametersInOrder)
{
    ASSERT_EQ (params->count (plugin), 20u);

    for (uint32_t index = 0; index < 20; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (plugin, index, &info));
        EXPECT_EQ (info.id, expected.id);
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, expected.automatable);
    }
}

TEST_F (ClapHostedPluginTest, StateSavedByTheHostIsRestored)
{
    ValueEvents events;
    events.add (0, 128.0); // Attack
    events.add (7, 15.0);  // Display Brightness
    const auto in = events.list();
    // flush applies the values without activating or processing audio.
    params->flush (plugin, &in, &ignoredEvents);

    const auto* state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    ASSERT_NE (state, nullptr);

    std::vector<char> bytes;
    // Appends each chunk to bytes and reports the whole size as written.
    const clap_ostream_t out { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                               {
                                   auto& saved = *static_cast<std::vector<char>*> (s->ctx);
                                   saved.insert (saved.end(), static_cast<const char*> (data), static_cast<const char*> (data) + size);
                                   return (int64_t) size;
                               } };
    ASSERT_TRUE (state->save (plugin, &out));
    ASSERT_FALSE (bytes.empty());

    // A second, fresh plug-in from the same factory, so the values can only arrive through the
    // saved bytes.
    auto* other = create();
    ASSERT_NE (other, nullptr);
    std::pair<const std::vector<char>*, size_t> reader { &bytes, 0 };
    const clap_istream_t input { &reader, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
                                 {
                                     auto& [saved, position] = *static_cast<std::pair<const std::vector<char>*, size_t>*> (s->ctx);
                                     // Near the end it returns fewer bytes than asked, and 0 once
                                     // all are read, which marks the end of the stream.
                                     const auto count = std::min<uint64_t> (size, saved->size() - position);
                                     std::memcpy (data, saved->data() + position, count);
                                     position += count;
                                     return (int64_t) count;
                                 } };
    ASSERT_TRUE (state->load (other, &input));

    EXPECT_NEAR (valueOf (other, 0), 128.0, 1.0e-3);
    EXPECT_NEAR (valueOf (other, 7), 15.0, 1.0e-3);
    // Parameter 1 was never set, so it is expected at 0.0 after loading.
    EXPECT_EQ (valueOf (other, 1), 0.0);
}

TEST_F (ClapHostedPluginTest, AudioPassesThroughUnchanged)
{
    constexpr uint32_t numFrames = 256;
    // Activated at 48 kHz with blocks of 1 to numFrames frames.
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, numFrames));
    ASSERT_TRUE (plugin->start_processing (plugin));

    std::vector<float> in[2], out[2];

    for (int channel = 0; channel < 2; ++channel)
    {
        for (uint32_t sample = 0; sample < numFrames; ++sample)
            in[channel].push_back (std::sin ((float) sample * 0.05f + (float) channel));

        // Outputs start at 7.0, so a plug-in that left them untouched would fail the check.
        out[channel].assign (numFrames, 7.0f);
    }

    float* inputs[] { in[0].data(), in[1].data() };
    float* outputs[] { out[0].data(), out[1].data() };
    // Two 32-bit channels, no 64-bit data, no latency and no constant-channel mask.
    const clap_audio_buffer_t inputBuffer { inputs, nullptr, 2, 0, 0 };
    clap_audio_buffer_t outputBuffer { outputs, nullptr, 2, 0, 0 };
    const ValueEvents noEvents;
    const auto inEvents = noEvents.list();

    // Steady time -1 means unknown; there is no transport, and one input and one output port.
    const clap_process_t process { -1, numFrames, nullptr, &inputBuffer, &outputBuffer, 1, 1, &inEvents, &ignoredEvents };
    EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (out[channel], in[channel]) << channel;

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
}

TEST_F (ClapHostedPluginTest, EditorOpensInAWin32HostWindow)
{
    const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));

    const char* api = nullptr;
    bool isFloating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin, &api, &isFloating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE (isFloating);

    // A hidden window of the STATIC class serves as the host window.
    auto* parent = CreateWindowExW (0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (parent, nullptr);

    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_WIN32, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    EXPECT_TRUE (gui->show (plugin));

    // The editor is now a child window of the host's window.
    auto* child = GetWindow (parent, GW_CHILD);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (GetParent (child), parent);

    EXPECT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    // After destroy the host window has no child left.
    EXPECT_EQ (GetWindow (parent, GW_CHILD), nullptr);
    DestroyWindow (parent);
}
