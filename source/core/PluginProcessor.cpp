#include "core/PluginProcessor.h"

#include "core/ParameterLayout.h"
#include "state/StateChanges.h"
#include "state/StateIdentifiers.h"
#include "editor/WrappedZVXEditor.h"
#include "logging/EventLog.h"
#include "platform/BoundedNumber.h"
#include "platform/BoundedXml.h"
#include "platform/UserFolders.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace RVL
{
namespace
{
constexpr int defaultHttpPort = 80;

// Dual Mono copies each channel-1 knob to its channel-2 twin.
constexpr std::pair<const char*, const char*> channelTwoPairs[] = {
    { "0", "15" }, { "1", "16" }, { "2", "17" }, { "3", "18" }, { "8", "19" }, { "11", "20" }, { "12", "21" },
};

// A number from outside (a report, a project) narrowed to float: beyond float's range it
// saturates, and later snapping clamps it into the parameter's range. Not-a-number and the
// infinities give nothing, like a missing value.
std::optional<float> toParameterScale (double value)
{
    if (! std::isfinite (value))
        return std::nullopt;

    return (float) juce::jlimit<double> (-FLT_MAX, FLT_MAX, value);
}

// The same for a number written as text in a project or a preset.
std::optional<float> toParameterScale (const juce::String& text)
{
    const auto value = BoundedNumber::read (text);
    return value.has_value() ? toParameterScale (*value) : std::nullopt;
}

float legalNormalisedValue (const juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (value));
}

// The unit's HTTP port may be moved with RVL_DEVICE_HTTP_PORT. The text is read as a
// 32-bit integer the way strtol reads it (leading blanks, optional sign, digits up to the
// first other character, saturating); anything outside 1..65535 means the default.
int httpPortFromEnvironment()
{
    const char* text = std::getenv ("RVL_DEVICE_HTTP_PORT");

    if (text == nullptr)
        return defaultHttpPort;

    const long value = std::strtol (text, nullptr, 10);
    const long saturated = juce::jlimit<long> (INT_MIN, INT_MAX, value);

    return (saturated >= 1 && saturated <= 65535) ? (int) saturated : defaultHttpPort;
}

juce::String roamingSettingsPath()
{
    const auto base = UserFolders::roamingAppData();

    // Without a known base folder there is nowhere sensible to keep the settings: a
    // relative path would land in whatever folder the host happens to run in.
    if (base.empty())
        return {};

    return juce::File (base).getChildFile ("Ravolt").getChildFile ("Zentravox").getFullPathName();
}
} // namespace

PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ZENTRA", createParameterLayout())
{
    // Hosts may construct the processor on a thread of their own while the message thread
    // runs. Until the constructor returns, the tree is this thread's alone: it writes it, the
    // device objects' answers to its writes included, and the timer, whose callbacks read the
    // tree, starts last.
    fillControlTables();
    initialiseDeviceState();

    auto& state = apvts.state;
    state.setProperty (Ids::DEVICE_NAME, deviceName, nullptr);
    state.setProperty (Ids::DEVICE_FINDER_SEARCHING, true, nullptr);
    state.setProperty (Ids::DEVICE_IP, juce::String(), nullptr);
    state.setProperty (Ids::DEVICE_PORT, 0, nullptr);
    state.setProperty (Ids::CONNECTION, false, nullptr);
    state.addListener (this);

    presetManager = std::make_unique<Service::PresetManager> (apvts, "Ravolt Tonwerke", "Zentravox",
                                                              [this] (const std::function<void()>& setValues) { restoreValues (setValues, ChangeOrigin::preset); });
    devicePortValue.referTo (state.getPropertyAsValue (Ids::DEVICE_PORT, nullptr));

    if (wrapperTellsHostAtOnce())
        hostNotifications.close();

    startTimer (1000);
}

PluginProcessor::~PluginProcessor()
{
    messageCalls->close();
    unitState.close();

    // After this no host thread reaches parameterValueChanged, so nothing is written into the
    // host change slots while the members go.
    for (auto* parameter : getParameters())
    {
        parameter->removeListener (this);

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            apvts.removeParameterListener (withId->paramID, this);
    }

    // Nothing handed over or stored for the unit is applied or sent from here on; both
    // return only once a callback running on the message thread has finished.
    hostChanges.stop();
    knobBatchProcessor.stop();
    stopTimer();

    // Every network wait of the jobs ends now, and every later one fails at once, so the
    // jobs run to their ends within moments.
    tcpIp->cancelAll();
    broadcast->cancelAll();

    // The device objects must outlive every job that uses them; nothing else of the processor
    // is touched by a job, whose answer goes through messageCalls, closed above. A job can still
    // run at the limit only if the system ignored the shut sockets; the host is not held any
    // longer then: the pool and the device objects are left to that job rather than deleted
    // under it.
    if (! threadPool->removeAllJobs (true, jobStopLimitMs))
    {
        logMessage (140, "Pool jobs still running at teardown", __FILE__, __LINE__, deviceName.toStdString());
        threadPool.release();
        tcpIp.release();
        broadcast.release();
        deviceFinder.release();
    }

    udpReceiver.reset();
    apvts.state.removeListener (this);
    tcpIp.reset();
    broadcast.reset();
    deviceFinder.reset();
}

void PluginProcessor::fillControlTables()
{
    struct KnobRow
    {
        int index;
        const char* name;
        float maxValue;
        int x, y;
    };

    static constexpr KnobRow knobRows[] = {
        { 0, "Attack", 255.0f, 424, 94 },      { 1, "Release", 255.0f, 424, 326 },
        { 2, "Input", 255.0f, 190, 127 },      { 3, "Output", 255.0f, 1282, 127 },
        { 8, "Threshold", 255.0f, 190, 293 },  { 10, "Mode", 10.0f, 1048, 94 },
        { 11, "ScFilter", 255.0f, 1048, 327 }, { 12, "Mix", 255.0f, 1282, 293 },
        { 17, "Input2", 255.0f, 190, 564 },    { 15, "Attack2", 255.0f, 424, 531 },
        { 18, "Output2", 255.0f, 1282, 564 },  { 19, "Threshold2", 255.0f, 190, 730 },
        { 16, "Release2", 255.0f, 424, 763 },  { 20, "ScFilter2", 255.0f, 1048, 764 },
        { 21, "Mix2", 255.0f, 1282, 730 },
    };

    for (const auto& row : knobRows)
        knobInfos.add (new KnobInfo { { juce::String (row.index), 1 }, row.name, 0.0f, row.maxValue, 0.0f,
                                      row.x, row.y, 128, 113 });

    buttonInfos.add (new ButtonInfo { { "14", 1 }, "Bypass", false, 643, 385, 60, 60 });
    buttonInfos.add (new ButtonInfo { { "5", 1 }, "Autogain", false, 1510, 223, 80, 80 });
    buttonInfos.add (new ButtonInfo { { "22", 1 }, "Dual Mono", false, 9, 223, 80, 80 });
}

void PluginProcessor::initialiseDeviceState()
{
    for (const auto& [channelOneID, channelTwoID] : channelTwoPairs)
        if (auto* channelOne = apvts.getParameter (channelOneID))
            if (auto* channelTwo = apvts.getParameter (channelTwoID))
                channelPairs.emplace_back (channelOne, channelTwo);

    jassert (channelPairs.size() <= HostChangeSlots::maxCarried);

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto knobIndex = ranged != nullptr ? ranged->paramID.getIntValue() : -1;
        knobOfParameter.emplace_back (knobIndex, ranged);

        if (ranged == nullptr)
            continue;

        if (knobIndex >= 0 && knobIndex < (int) knobParameters.size())
            knobParameters[(size_t) knobIndex] = ranged;

        if (knobIndex >= 0 && knobIndex < (int) handledValues.size())
            handledValues[(size_t) knobIndex] = ranged->convertFrom0to1 (ranged->getValue());

        apvts.addParameterListener (ranged->paramID, this);
        parameter->addListener (this);
    }

    auto& state = apvts.state;
    state.setProperty (Ids::PORT, 21, nullptr);
    state.setProperty (Ids::DEVICE_NAME, deviceName, nullptr);
    state.setProperty (Ids::DEVICE_RVL_TYPE, "ZENTRA", nullptr);
    state.setProperty (Ids::PLUGIN_INIT, true, nullptr);
    state.setProperty (Ids::MOUSE_DRAG, false, nullptr);
    state.setProperty (Ids::APPDATA_PATH, roamingSettingsPath(), nullptr);

    pluginInitValue.referTo (state.getPropertyAsValue (Ids::PLUGIN_INIT, nullptr));
    pluginInitValue = true;

    state.setProperty (Ids::HTTP_PORT, httpPortFromEnvironment(), nullptr);

    // What a sweep finds, and how far it is, reaches the tree like the pool jobs' answers.
    state.appendChild (juce::ValueTree (Ids::DEVICE_IP_LIST), nullptr);
    broadcast = std::make_unique<Broadcast> (state[Ids::DEVICE_NAME].toString(),
                                             [this, answers = messageCalls] (StateChanges changes)
                                             { answers->post ([this, changes = std::move (changes)] { changes.writeTo (apvts.state); }); });
    broadcast->fallbackAddress = "10.20.30.40";
    tcpIp = std::make_unique<TcpIp> (state[Ids::DEVICE_NAME].toString(), state);
    deviceFinder = std::make_unique<DeviceFinder> (*tcpIp, *broadcast, state);
    connection = std::make_unique<UnitConnection> (state, UnitConnection::DeviceLink { *deviceFinder, *tcpIp, *broadcast }, *threadPool,
                                                   messageCalls, savedSerial, savedIp, currentDeviceIp,
                                                   UnitConnection::Handlers { [this] { keepSessionValues = false; },
                                                                              [this] (const juce::String& serial) { finishPendingRestore (serial); } });
    udpReceiver = std::make_unique<UDPReceiver> (apvts, unitState);
}

void PluginProcessor::timerCallback()
{
    connection->supervise();
}

const juce::String PluginProcessor::getName() const
{
    return deviceName;
}

// The host is told of what changed while the plug-in was inactive, on the message thread.
void PluginProcessor::prepareToPlay (double, int)
{
    hostNotifications.open();
    unitState.postActivation();
}

// Until the host prepares the plug-in (again), its own changes do not tell the host: reported
// values wait in untoldValues (a project saved meanwhile holds them, and the last report is
// weighed again at activation), the plug-in's other own values in ownValuesWaiting.
void PluginProcessor::releaseResources()
{
    if (wrapperTellsHostAtOnce())
        hostNotifications.close();
}

// The VST3 and VST2 wrappers tell the host of a change at once, on the message thread, while
// their host sets its side of the plug-in up (before it first prepares the plug-in) and tears
// it down (after it released it) on its own thread. The other wrappers queue what they tell
// the host.
bool PluginProcessor::wrapperTellsHostAtOnce() const
{
    return wrapperType == wrapperType_VST3 || wrapperType == wrapperType_VST;
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto outputChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < outputChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono());
}

double PluginProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool PluginProcessor::acceptsMidi() const
{
    return false;
}

bool PluginProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new WrappedZVXEditor (*this);
}

bool PluginProcessor::hasEditor() const
{
    return true;
}

int PluginProcessor::getNumPrograms()
{
    return 1;
}

int PluginProcessor::getCurrentProgram()
{
    return 0;
}

void PluginProcessor::setCurrentProgram (int)
{
}

const juce::String PluginProcessor::getProgramName (int)
{
    return deviceName;
}

void PluginProcessor::changeProgramName (int, const juce::String&)
{
}

namespace
{
// The document of a project blob in JUCE's binary XML form (a four-byte magic number, the
// text's length, the UTF-8 text), taken apart as juce::AudioProcessor::getXmlFromBinary
// does, but parsed within bounds: the blob comes from whatever the host hands back.
std::unique_ptr<juce::XmlElement> xmlFromProjectBlob (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return {};

    return BoundedXml::parseWrittenByJuce (juce::addBytesToPointer (data, headerBytes),
                                           (size_t) juce::jmin (sizeInBytes - headerBytes, textLength));
}
} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        writeProjectState (destData);
        return;
    }

    // Another thread hands the save to the message thread, which alone touches the state
    // tree. When that thread does not get to it in time (a host may be holding it while it
    // waits for this call), the blob is made from what any thread may read.
    auto blob = std::make_shared<juce::MemoryBlock>();

    if (runOnMessageThread ([blob] (PluginProcessor& processor) { processor.writeProjectState (*blob); }))
        destData = *blob;
    else
        writeParameterSnapshot (destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    std::shared_ptr<const juce::XmlElement> xml = xmlFromProjectBlob (data, sizeInBytes);

    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        restoreProjectState (*xml);
        return;
    }

    // Another thread hands the restore to the message thread and waits for it a bounded
    // time; should that thread be held up longer, the restore still lands when it runs.
    runOnMessageThread ([xml] (PluginProcessor& processor) { processor.restoreProjectState (*xml); });
}

//==============================================================================
// Parameter changes to the unit

namespace
{
// Asked on every call, because inside a host the message thread can move (JUCE's Linux
// plug-in wrappers hand it between their own thread and the host's). Reads the thread's ID
// without the message manager's lock, which a host thread must not wait for.
bool isOnMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

constexpr int autogainIndex = 5;
constexpr int meterImageIndex = 6;
constexpr int modeIndex = 10;
constexpr int dualMonoIndex = HostChangeSlots::dualMonoIndex;
constexpr int dualMonoModeOffset = 12;
} // namespace

// The state's own listener reads the value from the parameter when it is told of a change,
// and the parameter may by then hold a value written on the message thread after the host's
// (a report of the unit): on a host thread the value the host set is taken from here instead.
// Nothing but the slot's write runs here, under the parameter's listener lock.
void PluginProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex < 0 || parameterIndex >= (int) knobOfParameter.size() || isOnMessageThread())
        return;

    const auto [knobIndex, parameter] = knobOfParameter[(size_t) parameterIndex];

    if (parameter == nullptr)
        return;

    const auto value = parameter->convertFrom0to1 (newValue);

    if (knobIndex == dualMonoIndex && value >= 0.5f)
        hostChanges.pushDualMonoOn (value, channelOneValues());
    else
        hostChanges.push (knobIndex, value);
}

// Any thread: channel 1's normalised values, in the order of channelPairs. Reads the
// parameters' atomics only.
HostChangeSlots::ChannelOne PluginProcessor::channelOneValues() const noexcept
{
    HostChangeSlots::ChannelOne values {};

    for (size_t i = 0; i < channelPairs.size(); ++i)
        values[i] = channelPairs[i].first->getValue();

    return values;
}

// JUCE calls this from inside setValueNotifyingHost: a change the processor makes itself on
// the message thread comes with the origin it was made with; any other is the host's or the
// window's.
void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (! isOnMessageThread())
        return;

    JUCE_ASSERT_MESSAGE_THREAD
    const auto origin = ownChangeOrigin;

    // Changes made on host threads before this one are older and must not overtake it. A
    // report is the exception: what came before it was applied first, and what a host
    // changes while it is applied is newer than the report and follows it.
    if (origin != ChangeOrigin::unit)
        hostChanges.drain();

    handleParameterChange (parameterID.getIntValue(), newValue, origin, nullptr);
}

// Message thread, in the order the changes were made. channelOneAtChange: channel 1's values
// as a host thread's change of Dual Mono found them; without them the change was made here,
// and channel 1 holds them now.
void PluginProcessor::handleParameterChange (int knobIndex, float newValue, ChangeOrigin origin,
                                             const HostChangeSlots::ChannelOne* channelOneAtChange)
{
    if (knobIndex == dualMonoIndex)
    {
        const auto turnsDualMonoOn = newValue >= 0.5f && ! dualMono;
        dualMono = newValue >= 0.5f;
        apvts.state.setProperty (Ids::DUAL_MONO, dualMono, nullptr);

        // The unit switching Dual Mono itself has done its own copy; a restore or a preset
        // load holds channel 2's own values.
        if (origin != ChangeOrigin::unit)
        {
            if (turnsDualMonoOn && origin == ChangeOrigin::hostOrWindow)
                copyChannelOneToChannelTwo (channelOneAtChange != nullptr ? *channelOneAtChange : channelOneValues(),
                                            channelOneAtChange != nullptr || ! wrapperTellsHostAtOnce());

            resendModeParameter (origin);
        }
    }

    if (knobIndex >= 0 && knobIndex < (int) handledValues.size())
    {
        handledValues[(size_t) knobIndex] = newValue;
        storeUntoldValue (knobIndex, std::nullopt);
        ownValuesWaiting[(size_t) knobIndex].reset();

        if (origin != ChangeOrigin::unit)
            reportedValues[(size_t) knobIndex].reset();
    }

    if (isManuallyOverridden (knobIndex))
        return;

    const auto unitValue = toUnitValue (knobIndex, newValue);

    if ((bool) pluginInitValue.getValue() || origin == ChangeOrigin::restoreHeldBack)
        return;

    if (const auto* parameter = parameterOf (knobIndex))
        queueForUnit (parameter->paramID, unitValue, origin);
}

// A change made on a host thread, applied on the message thread with the effects it had when
// it was made: it is never part of a report being applied, a restore or a load. A value the
// parameter was last handled with is no change, as for the state's own listeners.
void PluginProcessor::applyHostChange (int knobIndex, float value, const HostChangeSlots::ChannelOne* channelOne)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! messageCalls->isOpen() || juce::approximatelyEqual (value, handledValues[(size_t) knobIndex]))
        return;

    auto* parameter = parameterOf (knobIndex);

    if (parameter == nullptr || ! reportWroteOver (knobIndex, *parameter, value))
    {
        handleParameterChange (knobIndex, value, ChangeOrigin::hostOrWindow, channelOne);
        return;
    }

    // The host's value is the newer one: it is set again, and so sent and held.
    ownValuesWaiting[(size_t) knobIndex] = parameter->convertTo0to1 (value);
    setOwnValuesWaiting();
}

// Whether a report wrote the parameter after a host set it, before the host's change was
// handled: the parameter still holds the reported value, not the host's. The report left the
// unit before the host's value could reach it.
bool PluginProcessor::reportWroteOver (int knobIndex, const juce::RangedAudioParameter& parameter, float hostValue) const
{
    const auto& reported = reportedValues[(size_t) knobIndex];
    const auto current = parameter.convertFrom0to1 (parameter.getValue());

    return reported.has_value() && juce::approximatelyEqual (current, *reported) && ! juce::approximatelyEqual (current, hostValue);
}

// Message thread, when Dual Mono turns on: channel 2 takes channel 1's values as the change
// found them, except where channel 2 holds a newer change of its own not handled yet. A VST
// wrapper keeps a change its host makes from being told back to the host by a mark on the
// thread the host makes it on, and the host's thread may be the message thread (on Windows it
// is): VST3's mark lasts until the host's change returns, and would keep the copy from the
// host too; VST2's lasts until the wrapper hears of the next change on that thread, which
// would be the copy, and the host would hear its own change instead. So inside those wrappers
// a copy of a change made here waits until the change has returned (atOnce false).
void PluginProcessor::copyChannelOneToChannelTwo (const HostChangeSlots::ChannelOne& channelOne, bool atOnce)
{
    for (size_t i = 0; i < channelPairs.size(); ++i)
    {
        auto* channelTwo = channelPairs[i].second;
        const auto knobIndex = (size_t) channelTwo->paramID.getIntValue();
        const auto changedSince = ! juce::approximatelyEqual (channelTwo->convertFrom0to1 (channelTwo->getValue()), handledValues[knobIndex]);

        if (! changedSince && ! juce::approximatelyEqual (channelOne[i], channelTwo->getValue()))
            ownValuesWaiting[knobIndex] = channelOne[i];
    }

    if (atOnce)
        setOwnValuesWaiting();
    else
        hostChanges.wake();
}

// Message thread: sets the plug-in's own values that wait, as far as the host may be told.
// Each follows a change of the host or the window (a Dual Mono copy, a host's value set again
// over a report) and has its effects.
void PluginProcessor::setOwnValuesWaiting()
{
    for (const auto& [knobIndex, parameter] : knobOfParameter)
    {
        if (parameter == nullptr || knobIndex < 0 || knobIndex >= (int) ownValuesWaiting.size())
            continue;

        if (const auto value = ownValuesWaiting[(size_t) knobIndex])
            if (setOwnValue (*parameter, *value, ChangeOrigin::hostOrWindow))
                ownValuesWaiting[(size_t) knobIndex].reset();
    }
}

// Message thread, once the host has prepared the plug-in: the host is told of the plug-in's
// own values that waited, and of what the unit changed meanwhile (its last report is weighed
// again).
void PluginProcessor::applyActivation()
{
    setOwnValuesWaiting();
    handleDeviceJson (unitState.lastWeighedReport().knobsText, unitState.lastWeighedReport().sender);
}

// Message thread: a change the plug-in makes by itself. Every such change tells the host
// through this gate only; while it is closed the parameter is left as it is and false returned.
bool PluginProcessor::setOwnValue (juce::RangedAudioParameter& parameter, float value, ChangeOrigin origin)
{
    return hostNotifications.pass ([&] { setParametersAs (origin, [&] { parameter.setValueNotifyingHost (value); }); });
}

// Sets parameters as a restore or a preset load does. Changes made on host threads before it
// keep their own effects.
void PluginProcessor::restoreValues (const std::function<void()>& setValues, ChangeOrigin origin)
{
    hostChanges.drain();
    setParametersAs (origin, setValues);
}

// The one place where the processor's own changes get their origin: every change setValues
// makes reaches parameterChanged with it.
void PluginProcessor::setParametersAs (ChangeOrigin origin, const std::function<void()>& setValues)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedValueSetter<ChangeOrigin> making (ownChangeOrigin, origin);
    setValues();
}

void PluginProcessor::resendModeParameter (ChangeOrigin origin)
{
    const auto* mode = apvts.getRawParameterValue (juce::String (modeIndex));

    if (mode == nullptr)
        return;

    const auto unitValue = toUnitValue (modeIndex, mode->load());

    if ((bool) pluginInitValue.getValue() || origin == ChangeOrigin::restoreHeldBack)
        return;

    queueForUnit (juce::String (modeIndex), unitValue, origin);
}

void PluginProcessor::sendAllParametersToDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (apvts.state[Ids::DEVICE_IP].toString().isEmpty())
        return;

    for (auto* parameter : getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            const auto value = apvts.getRawParameterValue (withId->paramID)->load();
            queueForUnit (withId->paramID, toUnitValue (withId->paramID.getIntValue(), value), ChangeOrigin::restore);
        }
    }
}

bool PluginProcessor::isManuallyOverridden (int knobIndex)
{
    return (bool) overrideFlagOf (knobIndex)[Ids::MANUAL_OVERRIDE];
}

// The child of the state tree whose "id" is the knob index, looked up once per tree (a preset
// may replace the whole tree) and again after children of the tree or of its knobs came or
// went, rather than by comparing every child's id each time; with it its override flag.
const juce::ValueTree& PluginProcessor::parameterStateOf (int knobIndex)
{
    static const juce::Identifier idProperty { "id" };
    static const juce::ValueTree none;

    if (knobIndex < 0 || knobIndex >= (int) parameterStates.size())
        return none;

    if (parameterStatesOf != apvts.state)
    {
        parameterStatesOf = apvts.state;
        parameterStates.fill ({});

        for (const auto& child : apvts.state)
        {
            const auto id = child[idProperty].toString();
            const auto index = id.getIntValue();

            if (index >= 0 && index < (int) parameterStates.size() && id == juce::String (index) && ! parameterStates[(size_t) index].isValid())
                parameterStates[(size_t) index] = child;
        }

        for (size_t index = 0; index < parameterStates.size(); ++index)
            overrideFlags[index] = parameterStates[index].getChildWithName (Ids::MANUAL_OVERRIDE);
    }

    return parameterStates[(size_t) knobIndex];
}

const juce::ValueTree& PluginProcessor::overrideFlagOf (int knobIndex)
{
    static const juce::ValueTree none;
    return parameterStateOf (knobIndex).isValid() ? overrideFlags[(size_t) knobIndex] : none;
}

juce::RangedAudioParameter* PluginProcessor::parameterOf (int knobIndex) const noexcept
{
    return knobIndex >= 0 && knobIndex < (int) knobParameters.size() ? knobParameters[(size_t) knobIndex] : nullptr;
}

// The unit's scale differs from the host's for three controls; the unit takes whole numbers,
// halves rounded away from zero.
float PluginProcessor::toUnitValue (int knobIndex, float value) const
{
    if (knobIndex == autogainIndex)
        value *= 255.0f;
    else if (knobIndex == modeIndex && dualMono)
        value += (float) dualMonoModeOffset;
    else if (knobIndex == meterImageIndex)
        value += 1.0f;

    return std::round (value);
}

void PluginProcessor::queueForUnit (const juce::String& parameterID, float unitValue, ChangeOrigin origin)
{
    const auto& state = apvts.state;
    const auto request = knobBatchProcessor.setKnobValue (parameterID, unitValue, state[Ids::DEVICE_IP].toString(),
                                                          (int) state.getProperty (Ids::HTTP_PORT, defaultHttpPort));

    // A value that came from the unit's report is the unit's own: nothing to hold against it.
    const auto knobIndex = parameterID.getIntValue();

    if (origin != ChangeOrigin::unit && knobIndex >= 0 && knobIndex < (int) sentValues.size())
        holdSentValue (knobIndex, unitValue, request);
}

//==============================================================================
// Unit reports

namespace
{
constexpr int highestKnobIndex = 22;
constexpr int bypassIndex = 14;

bool isUnusedKnobIndex (int knobIndex)
{
    return knobIndex == 4 || knobIndex == 9 || knobIndex == 13;
}
} // namespace

void PluginProcessor::handleDeviceJson (const juce::String& reportText, const juce::String& address)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (reportText.isEmpty() || address != apvts.state[Ids::DEVICE_IP].toString())
        return;

    // Host changes made before the report was handled are older than it: they are sent
    // first, and so hold against it.
    hostChanges.drain();

    const auto report = UnitReport::decode (reportText);

    applyKnobReport (report);

    if (! report.endedEarly)
        applyMeterReport (report);
}

void PluginProcessor::applyKnobReport (const UnitReport& report)
{
    const auto mouseDrag = (bool) apvts.state[Ids::MOUSE_DRAG];

    for (int knobIndex = 0; knobIndex < report.knobCount; ++knobIndex)
    {
        const auto& knob = report.knobs[(size_t) knobIndex];

        // The unit's own hand on a knob always counts.
        if (knob.overridden)
            sentValues[(size_t) knobIndex] = {};

        if (parameterOf (knobIndex) != nullptr && knob.value.has_value() && (knob.overridden || (! mouseDrag && ! keepSessionValues)))
            applyDeviceKnobValue (knobIndex, *knob.value);

        storeOverrideFlag (knobIndex, knob.overridden);
    }

    if (report.knobsComplete)
        pluginInitValue = false;
}

void PluginProcessor::applyMeterReport (const UnitReport& report)
{
    static const juce::Identifier compRightId { "COMP_R" };
    auto& state = apvts.state;

    if (report.meter.has_value())
        state.setProperty (Ids::COMP, *report.meter, nullptr);

    if (report.meterRight.has_value())
        state.setProperty (compRightId, *report.meterRight, nullptr);
}

// The unit's scale back into the host's: the inverses of the transforms used when sending.
void PluginProcessor::applyDeviceKnobValue (int knobIndex, float reportedValue)
{
    if (knobIndex < 0 || knobIndex > highestKnobIndex || isUnusedKnobIndex (knobIndex))
        return;

    if (knobIndex == autogainIndex || knobIndex == bypassIndex || knobIndex == dualMonoIndex)
    {
        // The switches take the reported value as their normalised value, kept within the
        // normalised range so that a unit reporting 255 for "on" gives a plain "on".
        if (auto* parameter = parameterOf (knobIndex))
            applyReportedValue (knobIndex, *parameter, juce::jlimit (0.0f, 1.0f, reportedValue));

        return;
    }

    if (knobIndex == meterImageIndex)
        setParameterFromDevice (knobIndex, reportedValue - 1.0f);
    else if (knobIndex == modeIndex && dualMono)
        setParameterFromDevice (knobIndex, reportedValue - (float) dualMonoModeOffset);
    else
        setParameterFromDevice (knobIndex, reportedValue);
}

void PluginProcessor::setParameterFromDevice (int knobIndex, float value)
{
    if (auto* parameter = parameterOf (knobIndex))
        applyReportedValue (knobIndex, *parameter, legalNormalisedValue (*parameter, value));
}

void PluginProcessor::applyReportedValue (int knobIndex, juce::RangedAudioParameter& parameter, float target)
{
    const auto reportedValue = parameter.convertFrom0to1 (target);
    const auto reportedUnitValue = toUnitValue (knobIndex, reportedValue);
    const auto held = holdsSentValue (knobIndex, reportedUnitValue);
    shownValues[(size_t) knobIndex] = reportedUnitValue;

    if (held)
        return;

    storeUntoldValue (knobIndex, std::nullopt);

    if (juce::approximatelyEqual (parameter.getValue(), target))
        return;

    if (setOwnValue (parameter, target, ChangeOrigin::unit))
        reportedValues[(size_t) knobIndex] = reportedValue;
    else
        storeUntoldValue (knobIndex, reportedValue);
}

// Message thread: a window shows a value that waits in place of its parameter's.
void PluginProcessor::storeUntoldValue (int knobIndex, std::optional<float> value)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& untold = untoldValues[(size_t) knobIndex];

    if (untold == value)
        return;

    untold = value;
    untoldValueListeners.call ([knobIndex] (UntoldValueListener& listener) { listener.untoldValueChanged (knobIndex); });
}

std::optional<float> PluginProcessor::untoldValue (int knobIndex) const
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (knobIndex < 0 || knobIndex >= (int) untoldValues.size())
        return std::nullopt;

    return untoldValues[(size_t) knobIndex];
}

void PluginProcessor::addUntoldValueListener (UntoldValueListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    untoldValueListeners.add (listener);
}

void PluginProcessor::removeUntoldValueListener (UntoldValueListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    untoldValueListeners.remove (listener);
}

namespace
{
std::optional<size_t> bitOf (float unitValue)
{
    if (unitValue < 0.0f || unitValue >= 256.0f)
        return std::nullopt;

    return (size_t) unitValue;
}
} // namespace

// A value sent while one sent before waits adds that one to the earlier values.
void PluginProcessor::holdSentValue (int knobIndex, float unitValue, juce::uint32 request)
{
    auto& sent = sentValues[(size_t) knobIndex];
    const auto earlier = sent.waiting ? std::optional<float> (sent.unitValue) : shownValues[(size_t) knobIndex];

    if (! sent.waiting)
        sent.earlierValues.reset();

    if (const auto bit = earlier.has_value() ? bitOf (*earlier) : std::nullopt)
        sent.earlierValues.set (*bit);

    sent.unitValue = unitValue;
    sent.request = request;
    sent.answered.reset();
    sent.confirmations = 0;
    sent.waiting = true;
}

// Whether a reported value is held back because a value was sent to the unit that its
// reports have not confirmed yet. Once the request has ended and one report since has been
// weighed, the unit's word counts again for a value it shows that is not from before the
// request, and for any value when the request failed: the unit never took it.
bool PluginProcessor::holdsSentValue (int knobIndex, float reportedUnitValue)
{
    auto& sent = sentValues[(size_t) knobIndex];

    if (! sent.waiting)
        return false;

    const auto answeredBefore = sent.answered;

    if (! sent.answered.has_value())
        sent.answered = knobBatchProcessor.answerTo (sent.request);

    if (juce::approximatelyEqual (reportedUnitValue, sent.unitValue))
    {
        sent.earlierSinceConfirmation = 0;

        if (++sent.confirmations >= confirmingReports)
            sent = {};

        return false;
    }

    const auto bit = bitOf (reportedUnitValue);
    const auto fromBefore = bit.has_value() && sent.earlierValues.test (*bit);
    const auto movedBack = fromBefore && sent.confirmations > 0 && ++sent.earlierSinceConfirmation >= confirmingReports;

    if (movedBack || (answeredBefore.has_value() && (! *answeredBefore || ! fromBefore)))
    {
        sent = {};
        return false;
    }

    return true;
}

void PluginProcessor::storeOverrideFlag (int knobIndex, bool isOverridden)
{
    const auto& parameterState = parameterStateOf (knobIndex);

    if (! parameterState.isValid())
        return;

    if (const auto& flag = overrideFlagOf (knobIndex); flag.isValid())
    {
        // Unchanged as the tree itself judges it, the flag is left alone, without a copy of it.
        if (! flag[Ids::MANUAL_OVERRIDE].equalsWithSameType (isOverridden))
            juce::ValueTree (flag).setProperty (Ids::MANUAL_OVERRIDE, isOverridden, nullptr);

        return;
    }

    // The flag is set before the child is added, so that listeners learn of it as a new child.
    // The child goes to a copy of the cached tree, which the listeners may look up afresh.
    juce::ValueTree newFlag (Ids::MANUAL_OVERRIDE);
    newFlag.setProperty (Ids::MANUAL_OVERRIDE, isOverridden, nullptr);
    juce::ValueTree (parameterState).appendChild (newFlag, nullptr);
}

//==============================================================================
// Reactions to the state tree

void PluginProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto& state = apvts.state;

    if (property == Ids::BROADCAST)
        connection->reactToBroadcastEnd (tree);
    else if (property == Ids::DEVICE_IP)
        connection->reactToNewAddress (tree);
    else if (property == Ids::UDP_CONNECTED)
        connection->reactToReportFlowChange();
    else if (property == Ids::UDP_JSON_DATA_KNOBS)
        weighReportTextFromTree (property, unitState.lastWeighedReport().knobsText);
    else if (property == Ids::UDP_JSON_DATA_COMP)
        weighReportTextFromTree (property, unitState.lastWeighedReport().compText);
    else if (property == Ids::PLUGIN_INIT && (bool) state[Ids::PLUGIN_INIT])
        replayLastKnobReport();
    else if (property == Ids::TCP_QUIT && tree == state)
        apvts.state.setProperty (Ids::BROADCAST_DOWN, true, nullptr);
}

// Starting afresh with the unit: its last reported positions count, whatever was sent before.
void PluginProcessor::replayLastKnobReport()
{
    sentValues.fill ({});

    const auto& state = apvts.state;
    handleDeviceJson (state[Ids::UDP_JSON_DATA_KNOBS].toString(), state[Ids::DEVICE_IP].toString());
}

// The unit's reports are weighed as they come, by the owner, which also publishes their texts
// here. A text that someone else wrote into the tree is weighed as a report of the current
// unit.
void PluginProcessor::weighReportTextFromTree (const juce::Identifier& property, const juce::String& weighedText)
{
    const auto& state = apvts.state;
    const auto text = state[property].toString();

    if (text != weighedText)
        handleDeviceJson (text, state[Ids::DEVICE_IP].toString());
}

void PluginProcessor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == apvts.state || parent.getParent() == apvts.state)
        parameterStatesOf = {};
}

void PluginProcessor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == apvts.state || parent.getParent() == apvts.state)
        parameterStatesOf = {};
}

void PluginProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    pluginInitValue.referTo (tree.getPropertyAsValue (Ids::PLUGIN_INIT, nullptr));
    devicePortValue.referTo (tree.getPropertyAsValue (Ids::DEVICE_PORT, nullptr));
}

// A restore that waits for its unit sends the project's values once a reconnect has made
// that unit the current one.
void PluginProcessor::finishPendingRestore (const juce::String& serial)
{
    if (pendingRestore && serial == savedSerial.get())
    {
        sendAllParametersToDevice();
        pendingRestore = false;
    }
}

// The unit choice of the menu and its rescan are the unit's connection's.
void PluginProcessor::connectToDevice (const juce::String& ip, std::function<void()> whenAnswered)
{
    connection->connectToDevice (ip, std::move (whenAnswered));
}

void PluginProcessor::rescanDevices()
{
    connection->rescanDevices();
}

//==============================================================================
// Project state

bool PluginProcessor::runOnMessageThread (std::function<void (PluginProcessor&)> work)
{
    auto done = std::make_shared<juce::WaitableEvent>();

    messageCalls->post ([this, work = std::move (work)] { work (*this); });

    // Posted after the work, so it runs once the work has run or been dropped by a teardown
    // that began meanwhile: a waiting host thread is let go either way.
    juce::MessageManager::callAsync ([done] { done->signal(); });

    return done->wait (messageThreadWaitMs);
}

// What the unit showed while the host had the plug-in inactive is saved in place of the
// parameter's own value.
void PluginProcessor::writeProjectState (juce::MemoryBlock& destData)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto xml = apvts.copyState().createXml())
    {
        for (auto* element : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto knobIndex = element->getStringAttribute ("id").getIntValue();

            if (knobIndex >= 0 && knobIndex < (int) untoldValues.size() && untoldValues[(size_t) knobIndex].has_value())
                element->setAttribute ("value", *untoldValues[(size_t) knobIndex]);
        }

        copyXmlToBinary (*xml, destData);
    }

    saveDeviceSettings();
}

// What a restore uses, made without the state tree: the unit this instance belongs to and
// every parameter's value, both safe to read on any thread.
void PluginProcessor::writeParameterSnapshot (juce::MemoryBlock& destData)
{
    juce::XmlElement root (apvts.state.getType().toString());
    root.setAttribute (Ids::SERIAL, savedSerial.get());
    root.setAttribute (Ids::DEVICE_IP, savedIp.get());

    for (auto* parameter : getParameters())
    {
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            auto* element = root.createNewChildElement ("PARAM");
            element->setAttribute ("id", withId->paramID);
            element->setAttribute ("value", withId->convertFrom0to1 (withId->getValue()));
        }
    }

    copyXmlToBinary (root, destData);
}

void PluginProcessor::restoreProjectState (const juce::XmlElement& xml)
{
    JUCE_ASSERT_MESSAGE_THREAD

    savedSerial.set (xml.getStringAttribute (Ids::SERIAL));
    savedIp.set (xml.getStringAttribute (Ids::DEVICE_IP));

    // A project made for one unit never sends its values to another: the unit connected
    // now must be the project's, when the project names one.
    const auto projectSerial = savedSerial.get();
    const auto isProjectsUnit = projectSerial.isEmpty() || projectSerial == apvts.state[Ids::SERIAL].toString();

    // When the current unit is the project's, its last reported knob positions are applied
    // again (through the PLUGIN_INIT reaction) before the project's values override them,
    // so that the project's values go to the unit. The unit counts as there while its
    // reports arrive: the message thread never waits on the network.
    const auto& state = apvts.state;
    const auto unitReports = (bool) state[Ids::UDP_CONNECTED] && (bool) state[Ids::CONNECTION] && state[Ids::DEVICE_IP].toString().isNotEmpty();

    if (isProjectsUnit && unitReports)
        pluginInitValue = true;

    restoreValues ([this, &xml]
                   {
                       for (auto* element : xml.getChildWithTagNameIterator ("PARAM"))
                       {
                           const auto id = element->getStringAttribute ("id");
                           auto* parameter = id.isEmpty() ? nullptr : apvts.getParameter (id);

                           if (parameter == nullptr)
                               continue;

                           if (const auto value = toParameterScale (element->getStringAttribute ("value")))
                               parameter->setValueNotifyingHost (legalNormalisedValue (*parameter, *value));
                       }

                       migrateLegacyProperty (Ids::BRIGHTNESS_SCREEN_LED, "7");
                       migrateLegacyProperty (Ids::METER_IMAGE_INDEX, "6");
                   },
                   isProjectsUnit ? ChangeOrigin::restore : ChangeOrigin::restoreHeldBack);

    if (auto* dualMonoParameter = apvts.getParameter (juce::String (dualMonoIndex)))
    {
        dualMono = dualMonoParameter->getValue() >= 0.5f;
        apvts.state.setProperty (Ids::DUAL_MONO, dualMono, nullptr);
    }

    const auto serial = savedSerial.get();

    if (serial.isEmpty())
        return;

    keepSessionValues = true;
    pendingRestore = true;

    if ((bool) state[Ids::CONNECTION] && (int) state[Ids::DEVICE_PORT] >= 1)
        finishPendingRestore (state[Ids::SERIAL].toString());
}

void PluginProcessor::migrateLegacyProperty (const juce::Identifier& property, const juce::String& parameterID)
{
    auto& state = apvts.state;

    if (! state.hasProperty (property))
        return;

    if (auto* parameter = apvts.getParameter (parameterID))
        if (const auto value = toParameterScale (state[property].toString()))
            parameter->setValueNotifyingHost (legalNormalisedValue (*parameter, *value));

    state.removeProperty (property, nullptr);
}

// device_settings.xml: the current unit and the units found, for the user's reference. It
// is only written while some unit has been found.
void PluginProcessor::saveDeviceSettings()
{
    const auto& state = apvts.state;
    const auto foundUnits = state.getChildWithName (Ids::DEVICE_IP_LIST);

    if (! foundUnits.isValid() || foundUnits.getNumChildren() == 0)
        return;

    juce::ValueTree settings ("RVLState");
    settings.appendChild (foundUnits.createCopy(), nullptr);
    settings.setProperty (Ids::DEVICE_IP, state[Ids::DEVICE_IP].toString(), nullptr);
    settings.setProperty (Ids::SERIAL, state[Ids::SERIAL].toString(), nullptr);

    const auto xml = settings.createXml();
    const auto path = state[Ids::APPDATA_PATH].toString();

    // Without an absolute folder there is no sensible place for the file.
    if (xml == nullptr || ! juce::File::isAbsolutePath (path))
        return;

    const juce::File folder (path);

    if (folder.isDirectory() || folder.createDirectory().wasOk())
        xml->writeTo (folder.getChildFile ("device_settings.xml"));
}
} // namespace RVL

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RVL::PluginProcessor();
}
