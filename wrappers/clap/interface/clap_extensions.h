/*
    CLAP 1.x binary interface: the extensions our wrapper offers (audio-ports, params, state,
    latency, tail, gui, timer-support, posix-fd-support) and the host sides it uses.

    Written for this project from the interface's published binary layout, like clap_core.h.
*/

#pragma once

#include "clap_core.h"

// C language linkage gives the function-pointer types below C linkage, matching the C side of the
// interface; the static_asserts sit outside this block.
extern "C"
{

//==============================================================================
// audio-ports

#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
// Values for clap_audio_port_info::port_type. As string literals they have static storage, so a
// port_type pointing at one stays valid after get returns.
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"

enum
{
    // Bit for clap_audio_port_info::flags; any further bits would be combined with bitwise OR.
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0
};

typedef struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
} clap_audio_port_info_t;

// A host queries ports in two steps: count(is_input) gives N, then get is called with index 0 to
// N-1 and the same is_input, filling the caller's info struct. Inputs and outputs are numbered
// separately.
typedef struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

//==============================================================================
// params: values are exchanged in the parameter's own range [min_value, max_value]

#define CLAP_EXT_PARAMS "clap.params"

enum
{
    // These are ORed into clap_param_info_flags; a stepped automatable parameter, for example,
    // carries 1 | 32 = 33.
    CLAP_PARAM_IS_STEPPED     = 1 << 0,
    CLAP_PARAM_IS_HIDDEN      = 1 << 2,
    CLAP_PARAM_IS_READONLY    = 1 << 3,
    CLAP_PARAM_IS_BYPASS      = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5
};

typedef uint32_t clap_param_info_flags;

// Filled by clap_plugin_params::get_info. min_value, max_value and default_value are in the
// parameter's own range, so a stepped parameter with min 0 and max 3 offers the four values 0, 1,
// 2 and 3.
typedef struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params
{
    // get_info is addressed by position, 0 to count() minus one, while get_value, value_to_text
    // and text_to_value are addressed by clap_id. A host maps an index to an id through the id
    // field of the info it gets back.
    uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // Writes the text into a caller-owned buffer of out_buffer_capacity bytes; the bool result
    // reports whether a text was produced.
    bool (*value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // Takes parameter events from in and may push events to out outside audio processing; a host
    // can ask for this call through clap_host_params::request_flush.
    void (*flush) (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;

typedef uint32_t clap_param_rescan_flags;

enum
{
    // Bit for the flags argument of clap_host_params::rescan, which is a bitmask.
    CLAP_PARAM_RESCAN_VALUES = 1 << 0
};

typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params
{
    void (*rescan) (const clap_host_t* host, clap_param_rescan_flags flags);
    void (*clear) (const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    void (*request_flush) (const clap_host_t* host);
} clap_host_params_t;

//==============================================================================
// state

#define CLAP_EXT_STATE "clap.state"

// save writes the plug-in's state to the host's output stream and load reads it back from an input
// stream; the bool result reports success. clap_host_state::mark_dirty lets the plug-in tell the
// host its state has changed.
typedef struct clap_plugin_state
{
    bool (*save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state
{
    void (*mark_dirty) (const clap_host_t* host);
} clap_host_state_t;

//==============================================================================
// latency and tail, both in samples

#define CLAP_EXT_LATENCY "clap.latency"
#define CLAP_EXT_TAIL "clap.tail"

// Both extensions report a count of samples, so 64 samples of latency at 48000 Hz is 64 / 48000,
// about 1.33 ms.
typedef struct clap_plugin_latency
{
    uint32_t (*get) (const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

//==============================================================================
// gui: sizes are in physical pixels on X11 and Win32

#define CLAP_EXT_GUI "clap.gui"
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WIN32 "win32"

// api names the windowing system and decides which union member holds the handle: x11 is an
// integer window id, cocoa and win32 are pointers, and ptr reads either pointer member. On 64-bit
// builds the 8-byte api pointer plus the 8-byte union give the 16 bytes checked at the end.
typedef struct clap_window
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
} clap_window_t;

// aspect_ratio_width and aspect_ratio_height matter only when preserve_aspect_ratio is set; 16 and
// 9 would keep an 800-pixel-wide window at 450 high.
typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

typedef struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin_t* plugin);
    bool (*set_scale) (const clap_plugin_t* plugin, double scale);
    bool (*get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin_t* plugin);
    bool (*get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // width and height are in-out: the host passes a proposed size and the plug-in overwrites it
    // with the nearest size it accepts, which the host can then apply with set_size.
    bool (*adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (*show) (const clap_plugin_t* plugin);
    bool (*hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host_t* host);
    bool (*request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host_t* host);
    bool (*request_hide) (const clap_host_t* host);
    void (*closed) (const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

//==============================================================================
// timer-support and posix-fd-support: the host's main loop calls the plug-in back

#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"
#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"

typedef struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    // register_timer writes an id through timer_id. The host later calls on_timer with that id,
    // and unregister_timer takes the same id, so a plug-in with several timers tells them apart by
    // it.
    bool (*register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

typedef uint32_t clap_posix_fd_flags_t;

// Bits of clap_posix_fd_flags_t, given to register_fd and modify_fd and passed to on_fd.
enum
{
    CLAP_POSIX_FD_READ = 1 << 0
};

typedef struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

} // extern "C"

#if UINTPTR_MAX == UINT64_MAX
// Checked only when pointers are 64 bits wide; 32-bit builds compile without any layout check.
static_assert (sizeof (clap_param_info_t) == 1320, "clap_param_info_t must keep the interface's 64-bit layout");
static_assert (sizeof (clap_audio_port_info_t) == 288, "clap_audio_port_info_t must keep the interface's 64-bit layout");
static_assert (sizeof (clap_window_t) == 16, "clap_window_t must keep the interface's 64-bit layout");
#endif
