/*
 * Wraps a JUCE processor as a CLAP plug-in instance. The constructor fills the clap_plugin
 * function table with lambdas that recover the instance through plugin_data, and init creates the
 * processor, the parameter table and the listener registration. Each process call applies the
 * host's parameter events, copies the host's input channels into one internal buffer, runs the
 * processor under a try-lock, copies the buffer out to the output ports and then sends the queued
 * plug-in events. Parameter changes from the processor are queued by the listener callbacks and
 * leave as CLAP events at the end of process or flush; outside those calls a flush is requested
 * from the host. The static extension tables check the host's pointers and forward to the
 * instance, and they dereference processor and parameters, so init must have succeeded first.
 */
#include "ClapPlugin.h"

#include "ClapEditorComponent.h"
#include "ClapParameters.h"

#if JUCE_LINUX
 #include "ClapMessageLoop.h"
#endif

#include <cmath>
#include <cstring>

// The flags are per thread, so an audio-thread call and a main-thread call never see each other's
// markers; -1 matches no index in the processor's parameter list.
thread_local int ClapPlugin::parameterSetByHost = -1;
thread_local bool ClapPlugin::loadingState = false;
thread_local bool ClapPlugin::insideProcessOrFlush = false;

namespace
{
#if JUCE_WINDOWS
// Each build offers exactly one window API: Win32 on Windows, X11 on every other platform.
const char* const windowApi = CLAP_WINDOW_API_WIN32;

void* nativeWindow (const clap_window_t& window) { return window.win32; }
#else
const char* const windowApi = CLAP_WINDOW_API_X11;

// An X11 window is an integer handle, so it goes through a pointer-sized integer to reach
// attachToHostWindow as a void pointer.
void* nativeWindow (const clap_window_t& window) { return reinterpret_cast<void*> ((juce::pointer_sized_uint) window.x11); }
#endif

// A null API is refused, and so is any other API string and any floating window, since only
// embedded windows are offered.
bool isSupportedWindowApi (const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp (api, windowApi) == 0 && ! isFloating;
}
} // namespace

// plugin_data points back at this object, so every table lambda can find the instance through
// from. activate drops the minimum frame count, and start and stop processing do nothing because
// all preparation happens in activate.
ClapPlugin::ClapPlugin (const clap_host_t& hostIn, const clap_plugin_descriptor_t& descriptor)
    : host (hostIn)
{
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return from (p).init(); };
    // The clap_plugin the host holds is a member of this object, so it is gone once destroy
    // returns.
    plugin.destroy = [] (const clap_plugin_t* p) { delete &from (p); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames) { return from (p).activate (rate, maxFrames); };
    plugin.deactivate = [] (const clap_plugin_t* p) { from (p).processor->releaseResources(); };
    plugin.start_processing = [] (const clap_plugin_t*) { return true; };
    plugin.stop_processing = [] (const clap_plugin_t*) {};
    plugin.reset = [] (const clap_plugin_t* p) { from (p).processor->reset(); };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
    {
        // A null process pointer gives an error status without touching the instance.
        return process != nullptr ? from (p).process (*process) : (clap_process_status) CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) -> const void*
    {
        return id != nullptr ? from (p).getExtension (id) : nullptr;
    };
    plugin.on_main_thread = [] (const clap_plugin_t*) {};
}

// The editor goes first and the processor last, because the editor refers to the processor and the
// parameter table holds pointers into it. All of this happens under the message manager's lock;
// the JUCE initialiser member is declared before them and so is destroyed after them.
ClapPlugin::~ClapPlugin()
{
    {
        const juce::MessageManagerLock lock;
        editor.reset();

        if (processor != nullptr)
            processor->removeListener (this);

        parameters.reset();
        processor.reset();
    }

   #if JUCE_LINUX
    messageLoop.reset();
   #endif
}

// There is no check here: p must be a clap_plugin that this wrapper built, with plugin_data set by
// the constructor.
ClapPlugin& ClapPlugin::from (const clap_plugin_t* p) noexcept
{
    return *static_cast<ClapPlugin*> (p->plugin_data);
}

bool ClapPlugin::init()
{
    // Either host extension may be null; queueForHost, loadState and the editor receive them and
    // check before use.
    hostParams = static_cast<const clap_host_params_t*> (host.get_extension (&host, CLAP_EXT_PARAMS));
    hostGui = static_cast<const clap_host_gui_t*> (host.get_extension (&host, CLAP_EXT_GUI));
   #if JUCE_LINUX
    messageLoop = std::make_unique<ClapMessageLoop> (host);
   #endif

    const juce::MessageManagerLock lock;
    processor.reset (createPluginFilter());

    // When no processor is made, init fails and getExtension offers nothing.
    if (processor == nullptr)
        return false;

    // All buses are enabled so that the ports counted by countAudioPorts match the channels the
    // processor's buffer will have.
    processor->enableAllBuses();
    parameters = std::make_unique<ClapParameters> (*processor);
    // The listener is added only after the parameter table exists, because its callbacks lead to
    // idOf.
    processor->addListener (this);
    return true;
}

// IDs are compared as whole strings; GUI is offered only when the processor has an editor.
const void* ClapPlugin::getExtension (std::string_view id) const
{
    if (processor == nullptr)
        return nullptr;

    if (id == CLAP_EXT_AUDIO_PORTS)        return &audioPortsExtension;
    if (id == CLAP_EXT_PARAMS)             return &paramsExtension;
    if (id == CLAP_EXT_STATE)              return &stateExtension;
    if (id == CLAP_EXT_LATENCY)            return &latencyExtension;
    if (id == CLAP_EXT_TAIL)               return &tailExtension;
    if (id == CLAP_EXT_GUI)                return processor->hasEditor() ? &guiExtension : nullptr;
   #if JUCE_LINUX
    if (id == CLAP_EXT_TIMER_SUPPORT)      return &timerSupportExtension;
    if (id == CLAP_EXT_POSIX_FD_SUPPORT)   return &posixFdSupportExtension;
   #endif

    return nullptr;
}

//==============================================================================
bool ClapPlugin::activate (double newSampleRate, uint32_t maxFrames)
{
    sampleRate = newSampleRate;
    maxFramesCount = (int) maxFrames;

    // One buffer serves both directions, so it takes the larger channel total: 2 inputs and 6
    // outputs give 6 channels of maxFrames samples.
    const auto numChannels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    buffer.setSize (numChannels, maxFramesCount);
    // MIDI storage is reserved here so that the audio thread does not allocate for it.
    midi.ensureSize (2048);

    processor->setRateAndBufferSizeDetails (newSampleRate, (int) maxFrames);
    processor->prepareToPlay (newSampleRate, (int) maxFrames);
    return true;
}

clap_process_status ClapPlugin::process (const clap_process_t& p)
{
    // Marks this thread as inside process so that queued changes wait for sendPluginEvents instead
    // of requesting a flush; the setter restores the flag on every return, including the error
    // below.
    const juce::ScopedValueSetter<bool> inside (insideProcessOrFlush, true);
    const juce::ScopedNoDenormals noDenormals;

    // Host values are applied before the block runs, so each takes effect for the whole block;
    // event time offsets are not used.
    applyHostEvents (p.in_events);

    const auto numFrames = (int) p.frames_count;

    // The buffer was allocated for maxFramesCount samples, so a longer block cannot be processed.
    if (numFrames > maxFramesCount)
        return CLAP_PROCESS_ERROR; // more than the host announced in activate

    const auto numChannels = buffer.getNumChannels();
    // With avoidReallocating set, the buffer only shortens its used length within the storage made
    // in activate.
    buffer.setSize (numChannels, numFrames, false, false, true);

    // The host's ports in order are the processor's buses in order, so their channels,
    // counted through all ports, are the channels of the processor's buffer.
    int channel = 0;

    // Input channels are packed port after port: ports of 2 and 1 channels into a 4-channel buffer
    // fill channels 0 to 2. Channels beyond the buffer are dropped, and a null data32 pointer
    // gives silence.
    for (uint32_t port = 0; port < p.audio_inputs_count; ++port)
    {
        const auto& input = p.audio_inputs[port];

        for (uint32_t c = 0; c < input.channel_count && channel < numChannels; ++c, ++channel)
        {
            if (input.data32 != nullptr && input.data32[c] != nullptr)
                buffer.copyFrom (channel, 0, input.data32[c], numFrames);
            else
                buffer.clear (channel, 0, numFrames);
        }
    }

    // The remaining channels, here channel 3, are zeroed so that the processor does not read the
    // previous block's output as input.
    for (; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numFrames);

    {
        // Whoever holds the callback lock (suspendProcessing, for one) is waiting for the block
        // in flight to end; this thread never waits for it and plays silence meanwhile.
        const juce::ScopedTryLock lock (processor->getCallbackLock());

        // When the lock is busy or the processor is suspended, the whole buffer is cleared, inputs
        // included, so every output carries silence.
        if (! lock.isLocked() || processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock (buffer, midi);
    }

    // No MIDI comes from the host's events, and any MIDI the processor wrote is discarded here.
    midi.clear();
    channel = 0;

    for (uint32_t port = 0; port < p.audio_outputs_count; ++port)
    {
        auto& output = p.audio_outputs[port];
        // A zero mask tells the host that no output channel is marked constant.
        output.constant_mask = 0;

        // The channel count advances even for a null channel pointer so that later ports stay
        // aligned; host channels beyond the buffer receive silence.
        for (uint32_t c = 0; c < output.channel_count; ++c, ++channel)
        {
            if (output.data32 == nullptr || output.data32[c] == nullptr)
                continue;

            if (channel < numChannels)
                juce::FloatVectorOperations::copy (output.data32[c], buffer.getReadPointer (channel), numFrames);
            else
                juce::FloatVectorOperations::clear (output.data32[c], numFrames);
        }
    }

    // Events go out after the block so that changes made inside processBlock are included.
    sendPluginEvents (p.out_events);
    return CLAP_PROCESS_CONTINUE;
}

//==============================================================================
uint32_t ClapPlugin::countAudioPorts (bool isInput) const
{
    // Each bus of the processor is one CLAP port.
    return (uint32_t) processor->getBusCount (isInput);
}

bool ClapPlugin::getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    // The port's ID is the bus index, and only the first bus is flagged as main.
    auto* bus = processor->getBus (isInput, (int) index);

    if (bus == nullptr)
        return false;

    const auto numChannels = bus->getNumberOfChannels();

    info = {};
    info.id = index;
    bus->getName().copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.flags = index == 0 ? (uint32_t) CLAP_AUDIO_PORT_IS_MAIN : 0u;
    info.channel_count = (uint32_t) numChannels;
    // Only 1 or 2 channels get a port type; a 6-channel bus reports a null type.
    info.port_type = numChannels == 2 ? CLAP_PORT_STEREO : (numChannels == 1 ? CLAP_PORT_MONO : nullptr);
    info.in_place_pair = CLAP_INVALID_ID;
    return true;
}

//==============================================================================
void ClapPlugin::applyHostEvents (const clap_input_events_t* events)
{
    // A null event list is ignored.
    if (events == nullptr)
        return;

    for (uint32_t i = 0, n = events->size (events); i < n; ++i)
    {
        const auto* header = events->get (events, i);

        // Only core parameter-value events are read, and only when the event claims at least the
        // full struct size, so that a shorter event is not read past its end.
        if (header == nullptr
            || header->space_id != CLAP_CORE_EVENT_SPACE_ID
            || header->type != CLAP_EVENT_PARAM_VALUE
            || header->size < sizeof (clap_event_param_value_t))
            continue;

        const auto& event = *reinterpret_cast<const clap_event_param_value_t*> (header);
        auto* parameter = parameters->find (event.param_id);

        // Unknown IDs and non-finite values are skipped.
        if (parameter == nullptr || ! std::isfinite (event.value))
            continue;

        const auto normalised = ClapParameters::toNormalised (*parameter, event.value);

        // A value equal to the current one is skipped, so redundant events cause no listener
        // callbacks.
        if (juce::approximatelyEqual (parameter->getValue(), normalised))
            continue;

        // For the length of this call the parameter is marked as host-set, so its own change is
        // not echoed; parameters it changes in turn are still queued.
        const juce::ScopedValueSetter<int> fromHost (parameterSetByHost, parameter->getParameterIndex());
        parameter->setValueNotifyingHost (normalised);
    }
}

void ClapPlugin::sendPluginEvents (const clap_output_events_t* events)
{
    const auto& allParameters = processor->getParameters();

    // The lambda sends nothing when the host gave no output list or when idOf yields
    // CLAP_INVALID_ID.
    outgoingEvents.drain ([&] (const ClapOutgoingEvents::Event& item)
    {
        const auto id = parameters->idOf (item.parameterIndex);

        if (events == nullptr || id == CLAP_INVALID_ID)
            return;

        if (item.kind == ClapOutgoingEvents::Kind::value)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = id;
            // The cookie is the parameter's own pointer, and the value is converted back to the
            // parameter's plain range; -1 in the note, port, channel and key fields means "all".
            event.cookie = allParameters[item.parameterIndex];
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = ClapParameters::toPlain (*allParameters[item.parameterIndex], item.normalisedValue);
            // The result of try_push is ignored, so an event the host's list refuses is lost.
            events->try_push (events, &event.header);
        }
        else
        {
            // Gesture events carry only the parameter ID; the queued value is unused.
            const auto type = item.kind == ClapOutgoingEvents::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                  : CLAP_EVENT_PARAM_GESTURE_END;
            clap_event_param_gesture_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, (uint16_t) type, 0 };
            event.param_id = id;
            events->try_push (events, &event.header);
        }
    });
}

// Runs the event half of process without audio. The inside flag keeps changes caused by the host's
// events from requesting another flush.
void ClapPlugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    const juce::ScopedValueSetter<bool> inside (insideProcessOrFlush, true);
    applyHostEvents (in);
    sendPluginEvents (out);
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // During a state load, value changes are not sent one by one; loadState asks the host to
    // rescan instead.
    if (index != parameterSetByHost && ! loadingState)
        queueForHost ({ ClapOutgoingEvents::Kind::value, index, newValue });
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Gestures are queued in every case, including during loads and for host-set parameters.
    queueForHost ({ ClapOutgoingEvents::Kind::gestureBegin, index, 0.0f });
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    queueForHost ({ ClapOutgoingEvents::Kind::gestureEnd, index, 0.0f });
}

void ClapPlugin::queueForHost (const ClapOutgoingEvents::Event& event)
{
    // Each event is queued first and the flush request comes after, so whichever flush follows
    // finds it; the request is skipped when the host has no params extension.
    outgoingEvents.push (event);

    // Inside process or flush the events go out at the end of the call anyway.
    if (! insideProcessOrFlush && hostParams != nullptr)
        hostParams->request_flush (&host);
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    // The processor's state is taken under the message manager's lock.
    juce::MemoryBlock state;
    {
        const juce::MessageManagerLock lock;
        processor->getStateInformation (state);
    }

    auto* data = static_cast<const char*> (state.getData());
    auto remaining = (uint64_t) state.getSize();

    // The host may write less than asked: for a 10000-byte state a write of 4096 leaves 5904 for
    // the next call. A zero, negative or overlong count fails. An empty state writes nothing and
    // succeeds.
    while (remaining > 0)
    {
        const auto written = stream.write (&stream, data, remaining);

        if (written <= 0 || (uint64_t) written > remaining)
            return false;

        data += written;
        remaining -= (uint64_t) written;
    }

    return true;
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    juce::MemoryOutputStream state;
    // The stream is read in 8 KB chunks until read returns 0.
    char chunk[8192];

    for (;;)
    {
        const auto read = stream.read (&stream, chunk, sizeof (chunk));

        if (read == 0)
            break;

        // A negative count, a count larger than the chunk, or a total above maxStateBytes fails
        // before the processor sees any data.
        if (read < 0 || (uint64_t) read > sizeof (chunk) || state.getDataSize() + (size_t) read > maxStateBytes)
            return false;

        state.write (chunk, (size_t) read);
    }

    // An empty stream is refused rather than passed to the processor.
    if (state.getDataSize() == 0)
        return false;

    {
        const juce::MessageManagerLock lock;
        // loadingState stops per-parameter events during the load, since the host rescans all
        // values afterwards.
        const juce::ScopedValueSetter<bool> loading (loadingState, true);
        processor->setStateInformation (state.getData(), (int) state.getDataSize());
    }

    if (hostParams != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

uint32_t ClapPlugin::getTailSamples() const
{
    // Seconds times the sample rate: a 0.5 s tail at 48000 Hz is 24000 samples. Negative results
    // clamp to 0, and non-finite results become INT32_MAX. Before activate the default rate of
    // 44100 is used.
    const auto samples = processor->getTailLengthSeconds() * sampleRate;
    return std::isfinite (samples) ? (uint32_t) juce::jlimit (0.0, (double) INT32_MAX, samples) : (uint32_t) INT32_MAX;
}

//==============================================================================
bool ClapPlugin::createEditor (const char* api, bool isFloating)
{
    // Only one editor exists at a time, and a second create fails while it does.
    if (! isSupportedWindowApi (api, isFloating))
        return false;

    const juce::MessageManagerLock lock;

    if (editor != nullptr)
        return false;

    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditorIfNeeded());

    if (created == nullptr)
        return false;

    // The component takes over the processor's editor together with the host's GUI extension,
    // which may be null.
    editor = std::make_unique<ClapEditorComponent> (std::move (created), host, hostGui);
    return true;
}

void ClapPlugin::destroyEditor()
{
    const juce::MessageManagerLock lock;
    // The editor is destroyed under the message manager's lock.
    editor.reset();
}

template <typename Function>
bool ClapPlugin::withEditor (const clap_plugin_t* p, Function&& function)
{
    // Static so that the table lambdas can call it with the host's clap_plugin; it returns false
    // when no editor exists, otherwise the function's result.
    auto& self = from (p);
    const juce::MessageManagerLock lock;
    return self.editor != nullptr && function (*self.editor);
}

//==============================================================================
// The extension tables. The host passes back the clap_plugin it got from us; null
// pointers from the host are refused.

const clap_plugin_audio_ports_t ClapPlugin::audioPortsExtension {
    [] (const clap_plugin_t* p, bool isInput) { return from (p).countAudioPorts (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        // A null info pointer is refused before the instance is reached.
        return info != nullptr && from (p).getAudioPort (index, isInput, *info);
    }
};

const clap_plugin_params_t ClapPlugin::paramsExtension {
    [] (const clap_plugin_t* p) { return from (p).parameters->count(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        return info != nullptr && from (p).parameters->getInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    {
        return value != nullptr && from (p).parameters->getValue (id, *value);
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity)
    {
        // text and capacity go to valueToText unchecked.
        return from (p).parameters->valueToText (id, value, text, capacity);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value)
    {
        return value != nullptr && from (p).parameters->textToValue (id, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        from (p).flushParameters (in, out);
    }
};

const clap_plugin_state_t ClapPlugin::stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && from (p).saveState (*stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && from (p).loadState (*stream); }
};

// A negative latency is reported as 0.
const clap_plugin_latency_t ClapPlugin::latencyExtension {
    [] (const clap_plugin_t* p) { return (uint32_t) std::max (0, from (p).processor->getLatencySamples()); }
};

const clap_plugin_tail_t ClapPlugin::tailExtension {
    [] (const clap_plugin_t* p) { return from (p).getTailSamples(); }
};

const clap_plugin_gui_t ClapPlugin::guiExtension {
    [] (const clap_plugin_t*, const char* api, bool isFloating) { return isSupportedWindowApi (api, isFloating); },
    [] (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        // Both output pointers must be non-null; the preferred window is always the platform's
        // API, embedded.
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = windowApi;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return from (p).createEditor (api, isFloating); },
    [] (const clap_plugin_t* p) { from (p).destroyEditor(); },
    // JUCE works out the display scale itself, on X11 and on Windows.
    [] (const clap_plugin_t*, double) { return false; },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        // Sizes are in physical pixels, as ClapEditorComponent reports them.
        return width != nullptr && height != nullptr
               && withEditor (p, [=] (ClapEditorComponent& e) { e.getPhysicalSize (*width, *height); return true; });
    },
    [] (const clap_plugin_t* p) { return withEditor (p, [] (ClapEditorComponent& e) { return e.canResize(); }); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        return hints != nullptr && withEditor (p, [=] (ClapEditorComponent& e) { e.getResizeHints (*hints); return true; });
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr
               && withEditor (p, [=] (ClapEditorComponent& e) { e.adjustPhysicalSize (*width, *height); return true; });
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
    {
        return withEditor (p, [=] (ClapEditorComponent& e) { e.setPhysicalSize (width, height); return true; });
    },
    [] (const clap_plugin_t* p, const clap_window_t* window)
    {
        // The window's own API string is checked before its handle is read as Win32 or X11.
        return window != nullptr && isSupportedWindowApi (window->api, false)
               && withEditor (p, [=] (ClapEditorComponent& e) { e.attachToHostWindow (nativeWindow (*window)); return true; });
    },
    // Only embedded windows are offered, and they have no transient parent.
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return withEditor (p, [] (ClapEditorComponent& e) { e.setVisible (true); return true; }); },
    [] (const clap_plugin_t* p) { return withEditor (p, [] (ClapEditorComponent& e) { e.setVisible (false); return true; }); }
};

#if JUCE_LINUX
// Timer callbacks go to the message loop that init created on Linux.
const clap_plugin_timer_support_t ClapPlugin::timerSupportExtension {
    [] (const clap_plugin_t* p, clap_id timerId) { from (p).messageLoop->onTimer (timerId); }
};

// The flags are not passed on; only the descriptor reaches the message loop.
const clap_plugin_posix_fd_support_t ClapPlugin::posixFdSupportExtension {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) { from (p).messageLoop->onFd (fd); }
};
#endif
