/*
 * Implements the test host. The constructor fills the clap_host_t and the host-side extension
 * tables with capture-free lambdas that find this object again through host_data or ctx, then
 * loads the module's clap_entry and fetches the plug-in factory. Queued parameter values serve as
 * the input event list for both flush and process, and the queue is emptied after each call; value
 * and gesture events the plug-in pushes are stored in received. pumpUntil plays the host's main
 * loop: it polls registered descriptors (or drains window messages on Windows), fires due timers,
 * performs requested flushes while inactive and runs requested main-thread callbacks. Callbacks
 * that must come on the main thread count a wrong-thread call when they arrive elsewhere.
 */
#include "ClapTestHost.h"

#ifdef _WIN32
 #include <windows.h>
#else
 #include <poll.h>
#endif

#include <utility>

// offersMainLoopIn decides whether getHostExtension offers timer and posix-fd support.
ClapTestHost::ClapTestHost (const std::string& path, bool offersMainLoopIn)
    : offersMainLoop (offersMainLoopIn), module (path)
{
    host.clap_version = CLAP_VERSION_INIT;
    // The static callbacks reach this object through host_data, so it must stay at its address for
    // the plug-in's lifetime.
    host.host_data = this;
    host.name = "zvx test host";
    host.vendor = "";
    host.url = "";
    host.version = "1.0";
    // The lambdas capture nothing, so they convert to the C function pointers the struct needs.
    host.get_extension = [] (const clap_host_t* h, const char* id) { return from (h).getHostExtension (id); };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    // Only a flag is set here; pumpUntil calls on_main_thread later, on the main thread.
    host.request_callback = [] (const clap_host_t* h) { from (h).callbackRequested = true; };

    hostParams.rescan = [] (const clap_host_t* h, clap_param_rescan_flags)
    {
        from (h).checkMainThread();
        ++from (h).rescans;
    };
    hostParams.clear = [] (const clap_host_t* h, clap_id, clap_param_clear_flags) { from (h).checkMainThread(); };
    hostParams.request_flush = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        // Records whether the latest request came from the main thread; the flag set next makes
        // pumpUntil flush, but only while inactive.
        self.flushRequestedOnMainThread = std::this_thread::get_id() == self.mainThread;
        self.flushRequested = true;
    };

    hostGui.resize_hints_changed = [] (const clap_host_t* h) { from (h).checkMainThread(); };
    // Every request is granted: the latest size is kept and requests are counted, but no window is
    // resized.
    hostGui.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        auto& self = from (h);
        self.requestedWidth = width;
        self.requestedHeight = height;
        ++self.resizeRequests;
        return true;
    };
    hostGui.request_show = [] (const clap_host_t*) { return false; };
    hostGui.request_hide = [] (const clap_host_t*) { return false; };
    hostGui.closed = [] (const clap_host_t*, bool) {};

    hostTimers.register_timer = [] (const clap_host_t* h, uint32_t period, clap_id* id)
    {
        auto& self = from (h);
        self.checkMainThread();
        *id = self.nextTimerId++;
        const auto periodMs = std::chrono::milliseconds (period);
        // The first firing is one period after registration; with a period of 50 registered at t,
        // it is due at t + 50 ms.
        self.timers[*id] = { periodMs, std::chrono::steady_clock::now() + periodMs };
        return true;
    };
    hostTimers.unregister_timer = [] (const clap_host_t* h, clap_id id)
    {
        from (h).checkMainThread();
        // True only if the timer was registered.
        return from (h).timers.erase (id) == 1;
    };

    hostFds.register_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        from (h).checkMainThread();
        // emplace fails for a descriptor already registered, so a second registration returns
        // false and keeps the first flags.
        return from (h).fds.emplace (fd, flags).second;
    };
    hostFds.modify_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        from (h).checkMainThread();
        const auto found = from (h).fds.find (fd);

        if (found == from (h).fds.end())
            return false;

        found->second = flags;
        return true;
    };
    hostFds.unregister_fd = [] (const clap_host_t* h, int fd)
    {
        from (h).checkMainThread();
        return from (h).fds.erase (fd) == 1;
    };

    // Both lists point back to this object so the static functions reach pendingValues and
    // received.
    inputEvents.ctx = this;
    inputEvents.size = sizeOfInput;
    inputEvents.get = getInput;
    outputEvents.ctx = this;
    outputEvents.try_push = pushOutput;

    entry = static_cast<const clap_plugin_entry_t*> (module.find ("clap_entry"));

    // With no entry or a failed init, factory stays null, so createPlugin returns false and the
    // destructor skips deinit.
    if (entry == nullptr || ! entry->init (path.c_str()))
        return;

    entryInitialised = true;
    factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

ClapTestHost::~ClapTestHost()
{
    // The plug-in is destroyed before the entry is deinitialised.
    destroyPlugin();

    if (entryInitialised)
        entry->deinit();
}

ClapTestHost& ClapTestHost::from (const clap_host_t* h)
{
    return *static_cast<ClapTestHost*> (h->host_data);
}

// A wrong-thread call is counted rather than failing at once, so tests can assert on the count
// later.
void ClapTestHost::checkMainThread()
{
    if (std::this_thread::get_id() != mainThread)
        ++wrongThreadCalls;
}

const void* ClapTestHost::getHostExtension (const std::string& id) const
{
    if (id == CLAP_EXT_PARAMS)
        return &hostParams;

    if (id == CLAP_EXT_GUI)
        return &hostGui;

    if (offersMainLoop && id == CLAP_EXT_TIMER_SUPPORT)
        return &hostTimers;

    if (offersMainLoop && id == CLAP_EXT_POSIX_FD_SUPPORT)
        return &hostFds;

    return nullptr;
}

bool ClapTestHost::createPlugin()
{
    if (factory == nullptr || factory->get_plugin_count (factory) < 1)
        return false;

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    plugin = factory->create_plugin (factory, &host, descriptor->id);
    // init runs only on a created plug-in; if init fails the plug-in stays set and is destroyed
    // later.
    return plugin != nullptr && plugin->init (plugin);
}

void ClapTestHost::destroyPlugin()
{
    // exchange clears the member before destroy runs, so repeated calls do nothing.
    if (plugin != nullptr)
        plugin->destroy (std::exchange (plugin, nullptr));
}

bool ClapTestHost::showEditorIn (unsigned long x11Window)
{
    const auto* gui = getExtension<clap_plugin_gui_t> (CLAP_EXT_GUI);

    if (gui == nullptr || ! gui->create (plugin, CLAP_WINDOW_API_X11, false))
        return false;

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = x11Window;
    return gui->set_parent (plugin, &window) && gui->show (plugin);
}

void ClapTestHost::queueParameterValue (clap_id id, double value)
{
    clap_event_param_value_t event {};
    // The header holds size, time 0, the core space, the type and no flags; note id, port, channel
    // and key are -1 wildcards so the value applies to the whole parameter.
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    pendingValues.push_back (event);
}

uint32_t ClapTestHost::sizeOfInput (const clap_input_events_t* list)
{
    return (uint32_t) static_cast<ClapTestHost*> (list->ctx)->pendingValues.size();
}

const clap_event_header_t* ClapTestHost::getInput (const clap_input_events_t* list, uint32_t index)
{
    auto& values = static_cast<ClapTestHost*> (list->ctx)->pendingValues;
    // An index beyond the queue yields null.
    return index < values.size() ? &values[index].header : nullptr;
}

bool ClapTestHost::pushOutput (const clap_output_events_t* list, const clap_event_header_t* event)
{
    auto& self = *static_cast<ClapTestHost*> (list->ctx);

    // Events from other spaces are refused.
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return false;

    // The size is checked before the header is read as the larger struct.
    if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof (clap_event_param_value_t))
    {
        const auto& value = *reinterpret_cast<const clap_event_param_value_t*> (event);
        self.received.push_back ({ event->type, value.param_id, value.value });
        return true;
    }

    if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
        && event->size >= sizeof (clap_event_param_gesture_t))
    {
        const auto& gesture = *reinterpret_cast<const clap_event_param_gesture_t*> (event);
        // Gestures carry no value, so 0.0 is stored.
        self.received.push_back ({ event->type, gesture.param_id, 0.0 });
        return true;
    }

    // Other core events are refused.
    return false;
}

bool ClapTestHost::activate (double sampleRate, uint32_t maxFrames)
{
    // The minimum frame count is 1; start_processing runs only if activate succeeds, and active is
    // true only when both succeed.
    active = plugin->activate (plugin, sampleRate, 1, maxFrames) && plugin->start_processing (plugin);
    return active;
}

void ClapTestHost::deactivate()
{
    // A plug-in must exist; processing is stopped before deactivation.
    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

void ClapTestHost::flushParameters()
{
    const auto* params = getExtension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    params->flush (plugin, &inputEvents, &outputEvents);
    // Emptying the queue after the flush delivers each queued value once.
    pendingValues.clear();
}

clap_process_status ClapTestHost::process (float* const* inputs, float* const* outputs, uint32_t numChannels, uint32_t numFrames)
{
    // One bus each way with 32-bit buffers only, zero latency and no constant channels.
    clap_audio_buffer_t input { const_cast<float**> (inputs), nullptr, numChannels, 0, 0 };
    clap_audio_buffer_t output { const_cast<float**> (outputs), nullptr, numChannels, 0, 0 };

    clap_process_t call {};
    call.steady_time = steadyTime;
    call.frames_count = numFrames;
    call.audio_inputs = &input;
    call.audio_outputs = &output;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = &inputEvents;
    call.out_events = &outputEvents;

    const auto status = plugin->process (plugin, &call);
    // Each queued value reaches exactly one process call.
    pendingValues.clear();
    // Steady time counts frames, so two 64-frame blocks start at 0 and 64.
    steadyTime += numFrames;
    return status;
}

bool ClapTestHost::pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto* timerSupport = getExtension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);

    // The condition is checked before each pass, so one that already holds returns true without
    // pumping.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

       #ifdef _WIN32
        // On Windows the plug-in's messages are window messages of this thread.
        MSG message;

        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }

        // The 5 ms pause paces the loop as the poll timeout does elsewhere.
        Sleep (5);
       #else
        const auto* fdSupport = getExtension<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
        std::vector<pollfd> watched;

        for (const auto& [fd, flags] : fds)
            watched.push_back ({ fd, (short) ((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0), 0 });

        // Waits up to 5 ms; with no descriptors it simply sleeps.
        poll (watched.data(), watched.size(), 5);

        for (const auto& descriptor : watched)
            if (descriptor.revents != 0 && fds.count (descriptor.fd) != 0)
                fdSupport->on_fd (plugin, descriptor.fd, CLAP_POSIX_FD_READ);
       #endif

        const auto now = std::chrono::steady_clock::now();
        std::vector<clap_id> dueTimers;

        // Due timers are collected first and fired afterwards, because on_timer may register or
        // unregister timers and change the map.
        for (auto& [id, timer] : timers)
        {
            if (timer.due <= now)
            {
                // The next firing is counted from now, not from the old due time, so missed
                // periods are not made up.
                timer.due = now + timer.period;
                dueTimers.push_back (id);
            }
        }

        for (auto id : dueTimers)
            timerSupport->on_timer (plugin, id);

        // While active, a flush request stays set and the process call delivers the values
        // instead.
        if (! active && flushRequested.exchange (false))
            flushParameters();

        // The flag is cleared before the call, so a request made inside on_main_thread runs on the
        // next pass.
        if (callbackRequested.exchange (false))
            plugin->on_main_thread (plugin);
    }

    return true;
}
