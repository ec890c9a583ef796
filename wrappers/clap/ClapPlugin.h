#pragma once

#include "ClapOutgoingEvents.h"
#include "interface/clap_extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

class ClapEditorComponent;
class ClapMessageLoop;
class ClapParameters;

/*
    One plug-in instance as a CLAP host sees it: the processor made by createPluginFilter
    behind the clap_plugin object and the extensions audio-ports, params, state, latency,
    tail, gui and, on Linux, timer-support and posix-fd-support.

    The host calls in on its main thread, except process (audio thread) and params flush
    (audio thread while active). Parameter values from the host are applied in process or
    flush; changes that start in the plug-in (its window, the unit's reports) go back to the
    host as parameter events, with the gestures that the editor marks. Nothing of the wrapper's
    on the audio thread locks or allocates.
*/
class ClapPlugin : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor);
    ~ClapPlugin() override;

    const clap_plugin_t* getClapPlugin() const noexcept { return &plugin; }

private:
    static ClapPlugin& from (const clap_plugin_t* plugin) noexcept;

    bool init();
    bool activate (double newSampleRate, uint32_t maxFrames);
    clap_process_status process (const clap_process_t& process);
    const void* getExtension (std::string_view id) const;

    uint32_t countAudioPorts (bool isInput) const;
    bool getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

    void applyHostEvents (const clap_input_events_t* events);
    void sendPluginEvents (const clap_output_events_t* events);
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out);

    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);
    uint32_t getTailSamples() const;

    bool createEditor (const char* api, bool isFloating);
    void destroyEditor();

    // Runs the function on the editor under the message manager's lock; false without one.
    template <typename Function>
    static bool withEditor (const clap_plugin_t* plugin, Function&& function);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void queueForHost (const ClapOutgoingEvents::Event& event);

    static const clap_plugin_audio_ports_t audioPortsExtension;
    static const clap_plugin_params_t paramsExtension;
    static const clap_plugin_state_t stateExtension;
    static const clap_plugin_latency_t latencyExtension;
    static const clap_plugin_tail_t tailExtension;
    static const clap_plugin_gui_t guiExtension;
   #if JUCE_LINUX
    static const clap_plugin_timer_support_t timerSupportExtension;
    static const clap_plugin_posix_fd_support_t posixFdSupportExtension;
   #endif

    // A state blob larger than this is refused rather than read into memory.
    static constexpr size_t maxStateBytes = 64 * 1024 * 1024;

    // While this thread applies a value from the host, the index of that parameter, so that
    // its change is not echoed back; changes it causes in other parameters still go out.
    static thread_local int parameterSetByHost;
    // Set while this thread loads a state from the host, which rescans the values after it.
    static thread_local bool loadingState;
    // Set while this thread is inside process or flush, where no flush may be requested.
    static thread_local bool insideProcessOrFlush;

    const clap_host_t& host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    clap_plugin_t plugin;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
   #if JUCE_LINUX
    std::unique_ptr<ClapMessageLoop> messageLoop;
   #endif
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapEditorComponent> editor;
    ClapOutgoingEvents outgoingEvents;

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double sampleRate = 44100.0;
    int maxFramesCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPlugin)
};
