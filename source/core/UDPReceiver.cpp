#include "core/UDPReceiver.h"

#include "state/StateIdentifiers.h"
#include "platform/TextFromBytes.h"
#include "platform/XmlSafeText.h"


namespace RVL
{
namespace
{
// The report's knobs member ends in two closing brackets, followed by a comma and one
// separator character before the meter member.
const juce::String splitMarker { "]]," };

} // namespace

UDPReceiver::UDPReceiver (juce::AudioProcessorValueTreeState& parameterState, UnitStateOwner& owner)
    : juce::Thread ("UDP Receiver Thread"),
      apvts (parameterState),
      unitState (owner)
{
    bindValues();
    takeTargetFromState();
    apvts.state.setProperty (Ids::MANUAL_OVERRIDE, false, nullptr);

    apvts.state.addListener (this);
}

UDPReceiver::~UDPReceiver()
{
    // Nothing this receiver handed over is published once it has gone, nor while it leaves
    // the tree.
    unitState.leaveReceiving ([this]
                              {
                                  apvts.state.removeListener (this);
                                  stopReceiving (destructionTimeoutMs);

                                  // Left here too in case the thread overran its limit and was
                                  // ended from outside.
                                  if (reportPort != nullptr)
                                      reportPort->leave (inbox);
                              });
}

void UDPReceiver::bindValues()
{
    devicePortValue.referTo (apvts.state.getPropertyAsValue (Ids::DEVICE_PORT, nullptr));
    deviceIpValue.referTo (apvts.state.getPropertyAsValue (Ids::DEVICE_IP, nullptr));
}

void UDPReceiver::takeTargetFromState()
{
    {
        const juce::SpinLock::ScopedLockType lock (targetLock);
        targetAddress = deviceIpValue.toString();
    }

    targetPort = (int) devicePortValue.getValue();
}

juce::String UDPReceiver::getTargetAddress() const
{
    const juce::SpinLock::ScopedLockType lock (targetLock);
    return targetAddress;
}

void UDPReceiver::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != Ids::DEVICE_PORT && property != Ids::DEVICE_IP)
        return;

    takeTargetFromState();

    const auto address = deviceIpValue.toString();
    const auto port = (int) devicePortValue.getValue();

    if (address.isNotEmpty() && port > 0)
    {
        if (! isThreadRunning())
        {
            startThread();
        }
        else if (port != boundPort)
        {
            stopReceiving (restartTimeoutMs);
            startThread();
        }

        // On the same port a new address takes effect through the sender check.
        return;
    }

    if (isThreadRunning())
        stopReceiving (restartTimeoutMs);

    // An empty address is a deliberate farewell and leaves the status alone. A unit whose
    // report port turned invalid (a failed port query) can send nothing more that would be
    // heard, and no heartbeat is watched any longer: the link ends as it does on a failed
    // bind, so that the unit is probed rather than shown as still sending.
    if (address.isNotEmpty() && connected.exchange (false))
        unitState.postReportFlow (false, bindFailedReason);
}

void UDPReceiver::valueTreeRedirected (juce::ValueTree&)
{
    bindValues();
    takeTargetFromState();
}

void UDPReceiver::stopReceiving (int timeoutMs)
{
    signalThreadShouldExit();
    inbox.wake();
    stopThread (timeoutMs);
}

void UDPReceiver::run()
{
    wait (10);

    if (! bindSocket())
    {
        setConnectionStatus (false, bindFailedReason);
        return;
    }

    auto lastDataTime = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        inbox.waitForDatagrams (readinessWaitMs);

        for (const auto& datagram : inbox.takeAll())
        {
            senderAddress = datagram.sender;

            if (senderAddress == getTargetAddress() && ! threadShouldExit())
            {
                processIncomingData (reportText (datagram.bytes.data(), datagram.bytes.size()), senderAddress);
                lastDataTime = juce::Time::getMillisecondCounter();
                setConnectionStatus (true, receivingReason);
            }
        }

        // Unsigned subtraction keeps the difference right across the counter's wrap.
        if (juce::Time::getMillisecondCounter() - lastDataTime > heartbeatTimeoutMs && connected)
            setConnectionStatus (false, heartbeatReason);
    }

    reportPort->leave (inbox);
    reportPort.reset();
}

// Joins the report port's shared receiver; the datagrams that were waiting for an earlier
// port are of no use any more.
bool UDPReceiver::bindSocket()
{
    if (reportPort != nullptr)
        reportPort->leave (inbox);

    inbox.takeAll();

    const auto port = targetPort.load();
    reportPort = ReportPort::join (port, inbox);

    if (reportPort == nullptr)
        return false;

    boundPort = port;
    return true;
}

void UDPReceiver::setConnectionStatus (bool isConnected, const juce::String& reason)
{
    if (threadShouldExit())
        return;

    if (connected.exchange (isConnected) != isConnected)
        unitState.postReportFlow (isConnected, reason);
}

juce::String UDPReceiver::reportText (const char* bytes, size_t size)
{
    return XmlSafeText::clean (TextFromBytes::decode (bytes, size), maxReportCharacters);
}

void UDPReceiver::processIncomingData (const juce::String& text, const juce::String& sender)
{
    const auto markerIndex = text.indexOf (splitMarker);

    if (markerIndex < 0)
        return;

    const auto knobsText = text.substring (0, markerIndex + 2) + "}\"";
    const auto compText = "{" + text.substring (markerIndex + 4);

    unitState.postReport ({ knobsText, compText, sender });
}
} // namespace RVL
