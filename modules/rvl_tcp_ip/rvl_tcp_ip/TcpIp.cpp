#include "rvl_tcp_ip/TcpIp.h"

#include "state/StateIdentifiers.h"
#include "logging/EventLog.h"
#include "platform/SocketHandle.h"
#include "platform/TcpSockets.h"
#include "platform/TextFromBytes.h"
#include "platform/XmlSafeText.h"

namespace RVL
{
TcpIp::TcpIp (const juce::String&, juce::ValueTree& stateTree)
    : state (stateTree),
      port ((int) stateTree.getProperty (Ids::HTTP_PORT, 80)),
      connectedIp (stateTree[Ids::DEVICE_IP].toString()),
      logFolder (stateTree[Ids::DEVICE_NAME].toString())
{
    state.addListener (this);
}

TcpIp::~TcpIp()
{
    state.removeListener (this);
}

juce::String TcpIp::getRequest (const juce::String& path, const juce::String& host)
{
    juce::String reply;
    return performRequest (path, host, reply) == requestSent ? reply : juce::String ("Error");
}

int TcpIp::getRequestStatus (const juce::String& path, const juce::String& host)
{
    juce::String reply;
    return performRequest (path, host, reply);
}

int TcpIp::performRequest (const juce::String& path, const juce::String& host, juce::String& reply)
{
    if (path.isEmpty())
    {
        logMessage (202, "No webpage specified", __FILE__, __LINE__, getLogFolder());
        return requestMissingArgument;
    }

    if (host.isEmpty())
        return requestMissingArgument;

    if (isCancelled())
        return requestNotConnected;

    const auto started = juce::Time::getMillisecondCounter();

    // The connect waits as one of the open sockets too, so cancelAll also ends a connect to
    // a unit that never answers.
    const auto handle = TcpSockets::connectTo (host.toStdString(), port & 0xffff, connectTimeoutMs, openSockets);

    if (handle < 0)
        return requestNotConnected;

    const auto request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    const auto status = exchange (handle, request, started, reply);
    SocketHandle::close (handle);

    if (status != requestSent)
        return status;

    const juce::ScopedLock sl (lock);
    lastReply = reply;
    return requestSent;
}

// Sends the request and reads the reply on a connected socket, which it leaves open.
int TcpIp::exchange (int socketHandle, const juce::String& request, juce::uint32 started, juce::String& reply)
{
    // From here cancelAll wakes every wait on the socket; the reply read so far is the reply.
    const OpenSockets::Scope scope (openSockets, socketHandle);

    if (! scope.isOpen())
        return requestNotConnected;

    if (TcpSockets::sendOnce (socketHandle, request.toRawUTF8(), request.getNumBytesAsUTF8()) < 0)
        return requestSendFailed;

    juce::MemoryOutputStream received (256);
    char buffer[4096];

    // Read with the platform's own wait: a unit that resets the connection right after its
    // reply has still sent the reply.
    while ((int) received.getDataSize() < maxReplyBytes)
    {
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - started);
        const auto wait = juce::jmin (readWaitMs, maxRequestMs - elapsed);

        if (wait <= 0 || ! openSockets.waitUntilReadable (socketHandle, wait))
            break;

        const auto wanted = juce::jmin ((int) sizeof (buffer), maxReplyBytes - (int) received.getDataSize());
        const auto count = TcpSockets::receiveQueued (socketHandle, buffer, (size_t) wanted);

        if (count < 1)
            break;

        received.write (buffer, (size_t) count);
    }

    reply = XmlSafeText::clean (TextFromBytes::decode (static_cast<const char*> (received.getData()), received.getDataSize()),
                                maxReplyBytes);
    return requestSent;
}

juce::String TcpIp::getLastResponse() const
{
    const juce::ScopedLock sl (lock);
    return lastReply;
}

juce::String TcpIp::getConnectedIp() const
{
    const juce::ScopedLock sl (lock);
    return connectedIp;
}

void TcpIp::setConnectedIp (const juce::String& ip)
{
    setProbeTarget (ip);

    if (juce::MessageManager::existsAndIsCurrentThread())
        state.setProperty (Ids::SLAVE_CONNECTED_IP, ip, nullptr);
}

void TcpIp::setProbeTarget (const juce::String& ip)
{
    const juce::ScopedLock sl (lock);
    connectedIp = ip;
}

int TcpIp::checkConnection()
{
    return checkConnectionTo (getConnectedIp());
}

int TcpIp::checkConnectionTo (const juce::String& ip)
{
    return TcpSockets::probeConnect (ip.toStdString(), port & 0xffff, probeTimeoutMs, openSockets);
}

void TcpIp::cancelAll()
{
    openSockets.shutAll();
}

std::string TcpIp::getLogFolder() const
{
    const juce::ScopedLock sl (lock);
    return logFolder.toStdString();
}

void TcpIp::setLogFolder (const juce::String& folder)
{
    const juce::ScopedLock sl (lock);
    logFolder = folder;
}

// Runs on the thread that writes the tree: the message thread, or the thread that builds the
// tree before anyone else has it (a host may construct the processor on a thread of its own).
// That thread writes the answers here directly.
void TcpIp::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == Ids::TCP_QUIT)
    {
        state.setProperty (Ids::TCP_EXIT, true, nullptr);
    }
    else if (property == Ids::DEVICE_IP)
    {
        const auto ip = state[Ids::DEVICE_IP].toString();
        setProbeTarget (ip);
        state.setProperty (Ids::SLAVE_CONNECTED_IP, ip, nullptr);
    }
    else if (property == Ids::DEVICE_NAME)
        setLogFolder (state[Ids::DEVICE_NAME].toString());
}

void TcpIp::valueTreeRedirected (juce::ValueTree& tree)
{
    setProbeTarget (tree[Ids::DEVICE_IP].toString());
    setLogFolder (tree[Ids::DEVICE_NAME].toString());
}
} // namespace RVL
