#pragma once

#include "core/ButtonInfo.h"
#include "core/HostChangeSlots.h"
#include "core/HostNotificationGate.h"
#include "core/KnobBatchProcessor.h"
#include "core/KnobInfo.h"
#include "core/LockedText.h"
#include "core/PresetManager.h"
#include "state/MessageThreadGate.h"
#include "state/StateChanges.h"
#include "core/UDPReceiver.h"
#include "core/UnitConnection.h"
#include "core/UnitReport.h"
#include "core/UnitStateOwner.h"
#include "rvl_broadcast/Broadcast.h"
#include "rvl_device_finder/DeviceFinder.h"
#include "rvl_tcp_ip/TcpIp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <optional>
#include <vector>

namespace RVL
{
// The plug-in: it owns the parameters, the shared state tree and every object that talks to
// the unit. Audio passes through untouched.
class PluginProcessor : public juce::AudioProcessor,
                        private juce::Timer,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::AudioProcessorParameter::Listener,
                        private juce::ValueTree::Listener
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // Stereo out with a stereo or mono input: what processBlock passes through.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Message thread: a change of a parameter, handled at once. A change made on any other
    // thread is passed over here: parameterValueChanged hands it to the message thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Runs on whatever thread set the parameter, with the value it was set to. A change made
    // on a host thread is written into its slot, without allocating or locking, and handled
    // on the message thread as soon as that thread wakes.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Hears, on the message thread, that the value waiting for a knob (untoldValue) changed.
    struct UntoldValueListener
    {
        virtual ~UntoldValueListener() = default;
        virtual void untoldValueChanged (int knobIndex) = 0;
    };

    // The value the unit reported for a knob that its parameter could not take while the host
    // kept the plug-in inactive, in the parameter's own range; none when the parameter holds
    // what the unit showed last. The host sets it once it activates the plug-in. Read and
    // listened to on the message thread, or on a thread that holds the message manager's lock
    // (JUCE's Linux VST3 wrapper makes the window that way).
    std::optional<float> untoldValue (int knobIndex) const;
    void addUntoldValueListener (UntoldValueListener* listener);
    void removeUntoldValueListener (UntoldValueListener* listener);

    // Message thread: queues every parameter for the unit, without the start-up and override gates.
    void sendAllParametersToDevice();

    // Applies one report text of the unit at the given address (message thread): knob
    // values, their override flags and the meter values. A text for any other address
    // than the current unit's is ignored.
    void handleDeviceJson (const juce::String& reportText, const juce::String& address);

    // Makes the unit at ip the current one when it answers its probe, and forgets the current
    // unit to look for one at once: UnitConnection::connectToDevice and rescanDevices.
    void connectToDevice (const juce::String& ip, std::function<void()> whenAnswered = nullptr);
    void rescanDevices();

    juce::AudioProcessorValueTreeState apvts;
    std::unique_ptr<Service::PresetManager> presetManager;
    juce::String currentDeviceIp;

    // Teardown waits this long at most for the pool's jobs; every wait of theirs is woken
    // when it begins, so they end long before.
    static constexpr int jobStopLimitMs = 10000;

    // How long a project save or restore made on another thread waits for the message thread.
    static constexpr int messageThreadWaitMs = 5000;

    juce::OwnedArray<KnobInfo> knobInfos;
    juce::OwnedArray<ButtonInfo> buttonInfos;

private:
    void timerCallback() override;

    void fillControlTables();
    void initialiseDeviceState();

    // Where a change of a parameter comes from; what it does is decided from it.
    enum class ChangeOrigin
    {
        hostOrWindow,    // the host, on any thread, or the plug-in's window
        unit,            // a report of the connected unit: the unit's own values, not held
        restore,         // a project of the connected unit or of none: the parameters take
                         // exactly its values (turning Dual Mono on copies nothing), and send them
        restoreHeldBack, // a project of another unit: the same, but the values stay in the plug-in
        preset           // a preset load: as a restore of the connected unit's project
    };

    void handleParameterChange (int knobIndex, float newValue, ChangeOrigin origin, const HostChangeSlots::ChannelOne* channelOneAtChange);
    void applyHostChange (int knobIndex, float value, const HostChangeSlots::ChannelOne* channelOne);
    HostChangeSlots::ChannelOne channelOneValues() const noexcept;
    void restoreValues (const std::function<void()>& setValues, ChangeOrigin origin);
    void setParametersAs (ChangeOrigin origin, const std::function<void()>& setValues);
    void copyChannelOneToChannelTwo (const HostChangeSlots::ChannelOne& channelOne, bool atOnce);
    void setOwnValuesWaiting();
    void applyActivation();
    bool setOwnValue (juce::RangedAudioParameter& parameter, float value, ChangeOrigin origin);
    bool wrapperTellsHostAtOnce() const;
    void resendModeParameter (ChangeOrigin origin);
    bool isManuallyOverridden (int knobIndex);
    const juce::ValueTree& parameterStateOf (int knobIndex);
    const juce::ValueTree& overrideFlagOf (int knobIndex);
    juce::RangedAudioParameter* parameterOf (int knobIndex) const noexcept;
    float toUnitValue (int knobIndex, float value) const;
    void queueForUnit (const juce::String& parameterID, float unitValue, ChangeOrigin origin);

    void applyKnobReport (const UnitReport& report);
    void applyMeterReport (const UnitReport& report);
    void applyDeviceKnobValue (int knobIndex, float reportedValue);
    void setParameterFromDevice (int knobIndex, float value);
    void applyReportedValue (int knobIndex, juce::RangedAudioParameter& parameter, float target);
    void storeUntoldValue (int knobIndex, std::optional<float> value);
    bool reportWroteOver (int knobIndex, const juce::RangedAudioParameter& parameter, float hostValue) const;
    bool holdsSentValue (int knobIndex, float reportedUnitValue);
    void holdSentValue (int knobIndex, float unitValue, juce::uint32 request);
    void storeOverrideFlag (int knobIndex, bool isOverridden);

    // Runs the work on the message thread and waits for it at most messageThreadWaitMs.
    // Returns whether it ran in that time; the work finds the processor, or does nothing
    // when the processor has gone by the time it runs.
    bool runOnMessageThread (std::function<void (PluginProcessor&)> work);
    void writeProjectState (juce::MemoryBlock& destData);
    void writeParameterSnapshot (juce::MemoryBlock& destData);
    void restoreProjectState (const juce::XmlElement& xml);
    void migrateLegacyProperty (const juce::Identifier& property, const juce::String& parameterID);
    void saveDeviceSettings();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void replayLastKnobReport();
    void weighReportTextFromTree (const juce::Identifier& property, const juce::String& weighedText);

    void finishPendingRestore (const juce::String& serial);

    const juce::String deviceName { "ZENTRA" };
    bool dualMono = false;

    // Message thread: the origin of the change the processor is making to its parameters right
    // now (setParametersAs); JUCE hands such a change to parameterChanged from inside
    // setValueNotifyingHost. hostOrWindow while the processor makes none.
    ChangeOrigin ownChangeOrigin = ChangeOrigin::hostOrWindow;

    // Message thread: per knob index, the last value sent to the unit, in the unit's scale,
    // held against the unit's reports until they confirm it, and the request that carries it.
    // The unit's values from before it (what the unit showed when the hold began and the
    // values sent earlier in the hold) are never taken from a report during the hold: the
    // unit may apply requests late, and its reports may come twice or out of order.
    struct SentValue
    {
        float unitValue = 0.0f;
        juce::uint32 request = 0;
        std::optional<bool> answered; // noted at the first report weighed after the request ended
        int confirmations = 0;
        int earlierSinceConfirmation = 0; // reports in a row since a confirmation
        bool waiting = false;
        std::bitset<256> earlierValues;
    };

    // Reports that must show the sent value before its hold ends: a report that left the
    // unit before the value's first showing can come once more after it. As many reports in
    // a row showing an earlier value after a confirmation are the unit's own move back.
    static constexpr int confirmingReports = 2;

    std::array<SentValue, HostChangeSlots::numKnobs> sentValues {};

    // Message thread: per knob index, the value the unit's last weighed report showed, in the
    // unit's scale.
    std::array<std::optional<float>, HostChangeSlots::numKnobs> shownValues {};

    // Message thread: per knob index, the value a report set the parameter to, until any
    // other change of the knob is handled.
    std::array<std::optional<float>, HostChangeSlots::numKnobs> reportedValues {};

    // Message thread: per knob index, a value the unit reported that the parameter could not
    // take while the host had the plug-in inactive. A project saved meanwhile holds it.
    std::array<std::optional<float>, HostChangeSlots::numKnobs> untoldValues {};
    juce::ListenerList<UntoldValueListener> untoldValueListeners;

    // Message thread: per knob index, the value the last change handled gave the parameter
    // (in its own range). A parameter holding another value has a newer change on its way.
    std::array<float, HostChangeSlots::numKnobs> handledValues {};

    // Message thread: per knob index, a value the plug-in gives the parameter by itself (a Dual
    // Mono copy, a host's value set again over a report) that it has not set yet: inside a VST
    // wrapper a copy waits until the change that caused it has returned, and while the host has
    // the plug-in inactive every such value waits for the activation. Normalised. Any change of
    // the knob handled meanwhile is newer, and ends it.
    std::array<std::optional<float>, HostChangeSlots::numKnobs> ownValuesWaiting {};

    // The knob index and the parameter of each of the processor's parameters, by its index
    // among them, looked up once so that any thread can read them.
    std::vector<std::pair<int, juce::RangedAudioParameter*>> knobOfParameter;
    std::array<juce::RangedAudioParameter*, HostChangeSlots::numKnobs> knobParameters {};

    // Message thread: the children of parameterStatesOf (the state tree when they were looked
    // up; invalid once children came or went since, of the tree or of one of these) by knob
    // index, invalid for an index without one, and the MANUAL_OVERRIDE child of each.
    juce::ValueTree parameterStatesOf;
    std::array<juce::ValueTree, HostChangeSlots::numKnobs> parameterStates;
    std::array<juce::ValueTree, HostChangeSlots::numKnobs> overrideFlags;

    // The Dual Mono pairs (channel 1, channel 2), looked up once so that any thread can read them.
    std::vector<std::pair<juce::RangedAudioParameter*, juce::RangedAudioParameter*>> channelPairs;
    std::unique_ptr<juce::ThreadPool> threadPool = std::make_unique<juce::ThreadPool> (3);
    std::unique_ptr<DeviceFinder> deviceFinder;
    std::unique_ptr<TcpIp> tcpIp;
    std::unique_ptr<Broadcast> broadcast;
    UnitStateOwner unitState { apvts.state,
                               { [this] (const juce::String& text, const juce::String& sender) { handleDeviceJson (text, sender); },
                                 [this] { applyActivation(); } } };
    std::unique_ptr<UDPReceiver> udpReceiver;
    juce::Value pluginInitValue;

    // Everything posted to the message thread for the processor goes through this gate: the
    // pool's answers, the sweep's findings, a host thread's save or restore. Jobs learn from it
    // whether the processor still wants them, and the timer whether it is going. A job shares
    // it, so it may outlive the processor; teardown closes it first.
    const std::shared_ptr<MessageThreadGate> messageCalls = std::make_shared<MessageThreadGate>();
    KnobBatchProcessor knobBatchProcessor;
    juce::Value devicePortValue;
    bool pendingRestore = false;
    LockedText savedSerial;
    LockedText savedIp;
    bool keepSessionValues = false;

    // Finds the unit and keeps it; made once the device objects are there.
    std::unique_ptr<UnitConnection> connection;

    HostNotificationGate hostNotifications;
    HostChangeSlots hostChanges { [this] (int knobIndex, float value, const HostChangeSlots::ChannelOne* channelOne) { applyHostChange (knobIndex, value, channelOne); },
                                  [this] { setOwnValuesWaiting(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
} // namespace RVL
