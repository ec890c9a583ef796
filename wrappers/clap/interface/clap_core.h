/*
    CLAP 1.x binary interface: versions, entry point, plug-in factory, host and plug-in objects,
    events, audio buffers, process call and byte streams.

    Written for this project from the interface's published binary layout. Only what our
    wrapper and test hosts use is declared, every structure in full; every value is the one
    the interface fixes.
*/

#pragma once

#include <cstdint>

extern "C"
{

typedef uint32_t clap_id;
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

enum
{
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024
};

typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

// The interface version this project is written against.
#define CLAP_VERSION_INIT { 1, 2, 0 }

// Any 1.x host or plug-in can talk to any other 1.x peer.
static inline bool clap_version_is_compatible (clap_version_t v)
{
    return v.major >= 1;
}

//==============================================================================
typedef struct clap_host
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const struct clap_host* host, const char* extension_id);
    void (*request_restart) (const struct clap_host* host);
    void (*request_process) (const struct clap_host* host);
    void (*request_callback) (const struct clap_host* host);
} clap_host_t;

//==============================================================================
// Events

static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

typedef struct clap_event_header
{
    uint32_t size;      // of the whole event, header included
    uint32_t time;      // sample offset within the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

// Event types of the core space that we send or read.
enum
{
    CLAP_EVENT_PARAM_VALUE         = 5,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END   = 8
};

typedef struct clap_event_param_value
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;    // -1 for "all"
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

typedef struct clap_event_param_gesture
{
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

// Only passed by pointer here; its contents are not read.
typedef struct clap_event_transport clap_event_transport_t;

typedef struct clap_input_events
{
    void* ctx;
    uint32_t (*size) (const struct clap_input_events* list);
    const clap_event_header_t* (*get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events
{
    void* ctx;
    bool (*try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

//==============================================================================
// Processing

typedef struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
} clap_audio_buffer_t;

typedef struct clap_process
{
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

typedef int32_t clap_process_status;

enum
{
    CLAP_PROCESS_ERROR    = 0,
    CLAP_PROCESS_CONTINUE = 1
};

//==============================================================================
// Byte streams used by the state extension. Both may transfer fewer bytes than asked;
// read returns 0 at the end and a negative number on error.

typedef struct clap_istream
{
    void* ctx;
    int64_t (*read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void* ctx;
    int64_t (*write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

//==============================================================================
// The plug-in

typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;    // null-terminated
} clap_plugin_descriptor_t;

typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (*init) (const struct clap_plugin* plugin);
    void (*destroy) (const struct clap_plugin* plugin);
    bool (*activate) (const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const struct clap_plugin* plugin);
    bool (*start_processing) (const struct clap_plugin* plugin);
    void (*stop_processing) (const struct clap_plugin* plugin);
    void (*reset) (const struct clap_plugin* plugin);
    clap_process_status (*process) (const struct clap_plugin* plugin, const clap_process_t* process);
    const void* (*get_extension) (const struct clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin_t;

//==============================================================================
// Factory and entry point

#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

typedef struct clap_plugin_factory
{
    uint32_t (*get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor) (const struct clap_plugin_factory* factory, uint32_t index);
    const clap_plugin_t* (*create_plugin) (const struct clap_plugin_factory* factory, const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

// The one symbol a plug-in binary exports, under the name "clap_entry".
typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit) (void);
    const void* (*get_factory) (const char* factory_id);
} clap_plugin_entry_t;

} // extern "C"

#if UINTPTR_MAX == UINT64_MAX
static_assert (sizeof (clap_event_header_t) == 16, "clap_event_header_t must keep the interface's layout");
static_assert (sizeof (clap_event_param_value_t) == 56, "clap_event_param_value_t must keep the interface's 64-bit layout");
static_assert (sizeof (clap_audio_buffer_t) == 32, "clap_audio_buffer_t must keep the interface's 64-bit layout");
static_assert (sizeof (clap_plugin_t) == 96, "clap_plugin_t must keep the interface's 64-bit layout");
#endif
