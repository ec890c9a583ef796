#include "core/PluginProcessor.h"

#include "core/ParameterLayout.h"
#include "core/StateIdentifiers.h"
#include "editor/WrappedZVXEditor.h"
#include "platform/UserFolders.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace RVL
{
namespace
{
constexpr int defaultHttpPort = 80;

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
      apvts (*this, nullptr, "ZENTRA", createParameterLayout()),
      messageThreadId (juce::MessageManager::getInstance()->getCurrentMessageThread())
{
    startTimer (1000);
    fillControlTables();
    initialiseDeviceState();

    auto& state = apvts.state;
    state.setProperty (Ids::DEVICE_NAME, deviceName, nullptr);
    state.setProperty (Ids::DEVICE_FINDER_SEARCHING, true, nullptr);
    state.setProperty (Ids::DEVICE_IP, juce::String(), nullptr);
    state.setProperty (Ids::DEVICE_PORT, 0, nullptr);
    state.setProperty (Ids::CONNECTION, false, nullptr);

    presetManager = std::make_unique<Service::PresetManager> (apvts, "Ravolt Tonwerke", "Zentravox");
    devicePortValue.referTo (state.getPropertyAsValue (Ids::DEVICE_PORT, nullptr));
}

PluginProcessor::~PluginProcessor()
{
    shuttingDown = true;

    // After this no host thread reaches parameterChanged, so nothing is handed to the
    // change queue while the members go.
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            apvts.removeParameterListener (withId->paramID, this);

    stopTimer();
    threadPool.removeAllJobs (true, 10000);
    tcpIp.reset();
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
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            apvts.addParameterListener (withId->paramID, this);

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

    tcpIp = std::make_unique<TcpIp> (state[Ids::DEVICE_NAME].toString(), state);
}

void PluginProcessor::timerCallback()
{
}

const juce::String PluginProcessor::getName() const
{
    return deviceName;
}

void PluginProcessor::prepareToPlay (double, int)
{
}

void PluginProcessor::releaseResources()
{
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto outputChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < outputChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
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

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    for (auto* element : xml->getChildWithTagNameIterator ("PARAM"))
    {
        auto* parameter = apvts.getParameter (element->getStringAttribute ("id"));

        if (parameter == nullptr)
            continue;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) element->getDoubleAttribute ("value")));
    }
}

//==============================================================================
// Parameter changes to the unit

namespace
{
// Dual Mono copies each channel-1 knob to its channel-2 twin.
constexpr std::pair<const char*, const char*> channelTwoPairs[] = {
    { "0", "15" }, { "1", "16" }, { "2", "17" }, { "3", "18" }, { "8", "19" }, { "11", "20" }, { "12", "21" },
};

constexpr int autogainIndex = 5;
constexpr int meterImageIndex = 6;
constexpr int modeIndex = 10;
constexpr int dualMonoIndex = 22;
constexpr int dualMonoModeOffset = 12;
} // namespace

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (juce::Thread::getCurrentThreadId() != messageThreadId)
    {
        hostChanges.push (parameterID.getIntValue(), newValue);
        return;
    }

    // Changes handed over earlier are older than this one and must not overtake it.
    hostChanges.drain();
    handleParameterChange (parameterID, newValue);
}

void PluginProcessor::handleParameterChange (const juce::String& parameterID, float newValue)
{
    const auto knobIndex = parameterID.getIntValue();

    if (knobIndex == dualMonoIndex)
    {
        const auto wasDualMono = dualMono;
        dualMono = newValue >= 0.5f;
        apvts.state.setProperty (Ids::DUAL_MONO, dualMono, nullptr);

        if (! applyingDeviceData)
        {
            if (dualMono && ! wasDualMono)
                copyChannelOneToChannelTwo();

            resendModeParameter();
        }
    }

    if (isManuallyOverridden (parameterID))
        return;

    const auto unitValue = toUnitValue (knobIndex, newValue);

    if ((bool) pluginInitValue.getValue())
        return;

    queueForUnit (parameterID, unitValue);
}

void PluginProcessor::copyChannelOneToChannelTwo()
{
    for (const auto& [channelOneID, channelTwoID] : channelTwoPairs)
    {
        auto* channelOne = apvts.getParameter (channelOneID);
        auto* channelTwo = apvts.getParameter (channelTwoID);

        if (channelOne == nullptr || channelTwo == nullptr)
            continue;

        if (! juce::approximatelyEqual (channelOne->getValue(), channelTwo->getValue()))
            channelTwo->setValueNotifyingHost (channelOne->getValue());
    }
}

void PluginProcessor::resendModeParameter()
{
    const auto* mode = apvts.getRawParameterValue (juce::String (modeIndex));

    if (mode == nullptr)
        return;

    const auto unitValue = toUnitValue (modeIndex, mode->load());

    if ((bool) pluginInitValue.getValue())
        return;

    queueForUnit (juce::String (modeIndex), unitValue);
}

void PluginProcessor::sendAllParametersToDevice()
{
    // A restore on a host thread hands the whole job to the message thread, which alone
    // reads the state tree.
    if (juce::Thread::getCurrentThreadId() != messageThreadId)
    {
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<PluginProcessor> (this)]
                                         {
                                             if (weakThis != nullptr)
                                                 weakThis->sendAllParametersToDevice();
                                         });
        return;
    }

    if (apvts.state[Ids::DEVICE_IP].toString().isEmpty())
        return;

    for (auto* parameter : getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            const auto value = apvts.getRawParameterValue (withId->paramID)->load();
            queueForUnit (withId->paramID, toUnitValue (withId->paramID.getIntValue(), value));
        }
    }
}

bool PluginProcessor::isManuallyOverridden (const juce::String& parameterID) const
{
    const auto parameterState = apvts.state.getChildWithProperty ("id", parameterID);
    return (bool) parameterState.getChildWithName (Ids::MANUAL_OVERRIDE).getProperty (Ids::MANUAL_OVERRIDE, false);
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

void PluginProcessor::queueForUnit (const juce::String& parameterID, float unitValue)
{
    const auto& state = apvts.state;
    knobBatchProcessor.setKnobValue (parameterID, unitValue, state[Ids::DEVICE_IP].toString(),
                                     (int) state.getProperty (Ids::HTTP_PORT, defaultHttpPort));
}
} // namespace RVL

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RVL::PluginProcessor();
}
