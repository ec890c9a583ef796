#include "core/UDPReceiver.h"

#include "state/StateIdentifiers.h"
#include "platform/DatagramIo.h"
#include "platform/TextFromBytes.h"


namespace RVL
{
namespace
{
// The report's knobs member ends in two closing brackets, followed by a comma and one
// separator character before the meter member.
const juce::String splitMarker { "]]," };

} // namespace

UDPReceiver::UDPReceiver (juce::AudioProcessorValueTreeState& parameterState)
    : juce::Thread ("UDP Receiver Thread"),
      apvts (parameterState)
{
    bindValues();
    takeTargetFromState();
    apvts.state.setProperty (Ids::MANUAL_OVERRIDE, false, nullptr);

    // The receiver thread makes weak references for its posted calls; the shared part of
    // the master is created here, once, so that it is never created on two threads at once.
    masterReference.getSharedPointer (this);

    apvts.state.addListener (this);
}

UDPReceiver::~UDPReceiver()
{
    apvts.state.removeListener (this);
    stopReceiving (destructionTimeoutMs);
    masterReference.clear();
}

void UDPReceiver::bindValues()
{
    devicePortValue.referTo (apvts.state.getPropertyAsValue (Ids::DEVICE_PORT, nullptr));
    deviceIpValue.referTo (apvts.state.getPropertyAsValue (Ids::DEVICE_IP, nullptr));
    knobsJsonValue.referTo (apvts.state.getPropertyAsValue (Ids::UDP_JSON_DATA_KNOBS, nullptr));
    compJsonValue.referTo (apvts.state.getPropertyAsValue (Ids::UDP_JSON_DATA_COMP, nullptr));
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
        postConnectionStatus (false, bindFailedReason);
}

void UDPReceiver::valueTreeRedirected (juce::ValueTree&)
{
    bindValues();
    takeTargetFromState();
}

void UDPReceiver::stopReceiving (int timeoutMs)
{
    signalThreadShouldExit();

    {
        const juce::ScopedLock lock (socketLock);

        if (socket != nullptr)
            DatagramIo::wakeWaiters (socket->getRawSocketHandle());
    }

    stopThread (timeoutMs);
}

void UDPReceiver::replaceSocket (std::unique_ptr<juce::DatagramSocket> newSocket)
{
    std::unique_ptr<juce::DatagramSocket> oldSocket;

    {
        const juce::ScopedLock lock (socketLock);
        oldSocket = std::exchange (socket, std::move (newSocket));
    }

    // Closed outside the lock: the message thread only ever touches the installed socket.
    oldSocket.reset();
}

void UDPReceiver::run()
{
    receiveBuffer.calloc (bufferSize);
    wait (10);

    if (! bindSocket())
    {
        setConnectionStatus (false, bindFailedReason);
        replaceSocket (nullptr);
        return;
    }

    auto lastDataTime = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        const auto readiness = (socket != nullptr && socket->getRawSocketHandle() >= 0)
                                   ? socket->waitUntilReady (true, readinessWaitMs)
                                   : -1;

        if (readiness < 0)
        {
            if (! rebindSocket())
                break;

            lastDataTime = juce::Time::getMillisecondCounter();
            continue;
        }

        if (readiness > 0)
        {
            std::string sender;
            const auto bytesRead = DatagramIo::receiveOne (socket->getRawSocketHandle(), receiveBuffer.get(),
                                                           (size_t) maxDatagramBytes, sender);
            senderAddress = juce::String (sender);

            if (bytesRead > 0 && senderAddress == getTargetAddress() && ! threadShouldExit())
            {
                processIncomingData (TextFromBytes::decode (receiveBuffer.get(), (size_t) bytesRead), senderAddress);
                lastDataTime = juce::Time::getMillisecondCounter();
                setConnectionStatus (true, receivingReason);
            }
        }

        // Unsigned subtraction keeps the difference right across the counter's wrap.
        if (juce::Time::getMillisecondCounter() - lastDataTime > heartbeatTimeoutMs && connected)
            setConnectionStatus (false, heartbeatReason);
    }

    replaceSocket (nullptr);
}

bool UDPReceiver::bindSocket()
{
    replaceSocket (std::make_unique<juce::DatagramSocket> (false));

    const auto port = targetPort.load();

    if (port < 1)
        return false;

    if (! socket->bindToPort (port))
        return false;

    boundPort = port;
    return true;
}

// After a socket error: a fresh socket on the current report port, with pauses so that a
// persistent failure does not spin. Returns false when the thread is asked to exit.
bool UDPReceiver::rebindSocket()
{
    if (threadShouldExit())
        return false;

    replaceSocket (nullptr);
    wait (200);

    if (threadShouldExit())
        return false;

    auto freshSocket = std::make_unique<juce::DatagramSocket> (false);
    const auto port = targetPort.load();
    const auto bound = port > 0 && freshSocket->bindToPort (port);

    if (bound)
        boundPort = port;

    replaceSocket (std::move (freshSocket));

    if (! bound)
        wait (500);

    return true;
}

void UDPReceiver::setConnectionStatus (bool isConnected, const juce::String& reason)
{
    if (threadShouldExit())
        return;

    if (connected.exchange (isConnected) != isConnected)
        postConnectionStatus (isConnected, reason);
}

void UDPReceiver::postConnectionStatus (bool isConnected, const juce::String& reason)
{
    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<UDPReceiver> (this), isConnected, reason]
                                     {
                                         if (weakThis == nullptr)
                                             return;

                                         auto& state = weakThis->apvts.state;
                                         state.setProperty (Ids::UDP_CONNECTED, isConnected, nullptr);
                                         state.setProperty (Ids::UDP_CONNECTION_REASON, reason, nullptr);
                                     });
}

void UDPReceiver::processIncomingData (const juce::String& text, const juce::String& sender)
{
    const auto markerIndex = text.indexOf (splitMarker);

    if (markerIndex < 0)
        return;

    const auto knobsText = text.substring (0, markerIndex + 2) + "}\"";
    const auto compText = "{" + text.substring (markerIndex + 4);

    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<UDPReceiver> (this), knobsText, compText, sender]
                                     {
                                         if (weakThis == nullptr || sender != weakThis->deviceIpValue.toString())
                                             return;

                                         weakThis->knobsJsonValue = knobsText;
                                         weakThis->compJsonValue = compText;
                                     });
}
} // namespace RVL
