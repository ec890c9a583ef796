#pragma once

#include "PluginModule.h"
#include "clap/interface/clap_extensions.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

/*
    A small CLAP host for tests. It loads a plug-in binary, creates the plug-in
    the binary's factory offers and plays the host's main thread: when it offers its main
    loop (timer-support and posix-fd-support) it runs the plug-in's timers and watches its
    file descriptors while pumping; it answers flush and callback requests; and it records
    the parameter events the plug-in sends, and any host call that arrives on the wrong
    thread.
*/
class ClapTestHost
{
public:
    ClapTestHost (const std::string& path, bool offersMainLoop);
    ~ClapTestHost();

    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    const clap_plugin_factory_t* getFactory() const noexcept { return factory; }

    // Creates and initialises the plug-in with the factory's first descriptor.
    bool createPlugin();
    void destroyPlugin();
    const clap_plugin_t* getPlugin() const noexcept { return plugin; }

    template <typename Extension>
    const Extension* getExtension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    // Creates the plug-in's editor, embeds it in the given X11 window and shows it.
    bool showEditorIn (unsigned long x11Window);

    // Parameter values handed to the plug-in with the next flush or process call.
    void queueParameterValue (clap_id id, double value);

    struct ReceivedEvent
    {
        uint16_t type;
        clap_id paramId;
        double value;
    };

    const std::vector<ReceivedEvent>& getReceivedEvents() const noexcept { return received; }
    void clearReceivedEvents() { received.clear(); }

    // Activation and processing as a host does it; while active, requested flushes are left
    // to the next process call.
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();

    void flushParameters();
    clap_process_status process (float* const* inputs, float* const* outputs, uint32_t numChannels, uint32_t numFrames);

    // Runs the main loop until the condition holds or the time is up; returns the condition.
    bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit);

    size_t getNumTimers() const noexcept { return timers.size(); }
    size_t getNumWatchedFds() const noexcept { return fds.size(); }
    int getWrongThreadCalls() const noexcept { return wrongThreadCalls; }
    int getResizeRequests() const noexcept { return resizeRequests; }
    uint32_t getRequestedWidth() const noexcept { return requestedWidth; }
    uint32_t getRequestedHeight() const noexcept { return requestedHeight; }
    bool wasFlushRequestedOnMainThread() const noexcept { return flushRequestedOnMainThread; }
    int getRescans() const noexcept { return rescans; }

private:
    static ClapTestHost& from (const clap_host_t* host);
    void checkMainThread();
    const void* getHostExtension (const std::string& id) const;

    static uint32_t sizeOfInput (const clap_input_events_t* list);
    static const clap_event_header_t* getInput (const clap_input_events_t* list, uint32_t index);
    static bool pushOutput (const clap_output_events_t* list, const clap_event_header_t* event);

    struct Timer
    {
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };

    const bool offersMainLoop;
    const std::thread::id mainThread = std::this_thread::get_id();

    PluginModule module;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    const clap_plugin_t* plugin = nullptr;
    bool entryInitialised = false;
    bool active = false;

    clap_host_t host {};
    clap_host_params_t hostParams {};
    clap_host_gui_t hostGui {};
    clap_host_timer_support_t hostTimers {};
    clap_host_posix_fd_support_t hostFds {};

    std::map<clap_id, Timer> timers;
    clap_id nextTimerId = 1;
    std::map<int, clap_posix_fd_flags_t> fds;

    std::vector<clap_event_param_value_t> pendingValues;
    std::vector<ReceivedEvent> received;
    clap_input_events_t inputEvents {};
    clap_output_events_t outputEvents {};

    std::atomic<bool> flushRequested { false }, callbackRequested { false };
    std::atomic<bool> flushRequestedOnMainThread { false };
    std::atomic<int> wrongThreadCalls { 0 };
    std::atomic<int> resizeRequests { 0 };
    std::atomic<uint32_t> requestedWidth { 0 }, requestedHeight { 0 };
    int rescans = 0;
    int64_t steadyTime = 0;
};
