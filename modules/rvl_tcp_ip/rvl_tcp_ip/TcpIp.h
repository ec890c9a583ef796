#pragma once

#include "platform/OpenSockets.h"

#include <juce_data_structures/juce_data_structures.h>

namespace RVL
{
// The HTTP client that reads the unit's pages, one GET per TCP connection, and the TCP
// reachability probe for the unit's HTTP port. The reply comes back raw (status line,
// headers and body); the callers search it themselves.
class TcpIp : public juce::ValueTree::Listener
{
public:
    // The processor passes its unit type name (unused) and its state tree, whose
    // HTTP_PORT is read once here.
    TcpIp (const juce::String& unitTypeName, juce::ValueTree& stateTree);
    ~TcpIp() override;

    // The whole reply, or "Error" when the path or host is empty, the connection did not
    // complete or the request could not be sent.
    juce::String getRequest (const juce::String& path, const juce::String& host);

    // The same request: 1 when a reply was read (see getLastResponse), -3 empty path or
    // host, -6 no connection, -7 sending failed.
    int getRequestStatus (const juce::String& path, const juce::String& host);

    juce::String getLastResponse() const;
    juce::String getConnectedIp() const;

    // Makes ip the probe's target at once. On the message thread it also records it in
    // SLAVE_CONNECTED_IP; elsewhere only the target changes, as the tree is its owner's to write.
    void setConnectedIp (const juce::String& ip);

    // 1 when a TCP connection to the target completes within probeTimeoutMs, 0 when it does
    // not, -1 / -2 when the socket could not be set up.
    int checkConnection();

    // The same probe to the given address, leaving the target as it is.
    int checkConnectionTo (const juce::String& ip);

    // The folder of the event log: the DEVICE_NAME last written, for log calls from any thread.
    std::string getLogFolder() const;

    // Ends every request and probe that is waiting on the network at once, and makes every
    // later one fail at once; for the owner's teardown, from any thread. It cannot be undone.
    void cancelAll();
    bool isCancelled() const { return openSockets.isShut(); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    static constexpr int connectTimeoutMs = 2000;
    static constexpr int readWaitMs = 2000;
    static constexpr int probeTimeoutMs = 5000;

    // A unit that never stops sending must not hold a request or fill memory for ever:
    // reading ends at this many bytes or this long after the request began, whichever
    // comes first, and what has arrived is the reply.
    static constexpr int maxReplyBytes = 256 * 1024;
    static constexpr int maxRequestMs = 10000;

    static constexpr int requestSent = 1;
    static constexpr int requestMissingArgument = -3;
    static constexpr int requestNotConnected = -6;
    static constexpr int requestSendFailed = -7;

private:
    int performRequest (const juce::String& path, const juce::String& host, juce::String& reply);
    int exchange (int socketHandle, const juce::String& request, juce::uint32 started, juce::String& reply);
    void setLogFolder (const juce::String& folder);
    void setProbeTarget (const juce::String& ip);

    juce::ValueTree& state;
    const int port;

    mutable juce::CriticalSection lock;
    juce::String connectedIp;
    juce::String lastReply;
    juce::String logFolder; // DEVICE_NAME, kept for log calls made off the message thread
    OpenSockets openSockets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TcpIp)
};
} // namespace RVL
