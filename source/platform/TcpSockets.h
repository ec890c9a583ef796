#pragma once

#include "platform/OpenSockets.h"

#include <cstddef>
#include <string>

// The few TCP operations the device link needs beyond JUCE's sockets.
class TcpSockets
{
public:
    // Results of probeConnect.
    enum ProbeResult
    {
        probeConnected = 1,
        probeNotConnected = 0,
        probeNoSocket = -1,     // no socket, or it could not be made non-blocking
        probeBlockingFailed = -2 // the socket could not be switched back to blocking
    };

    // Starts a non-blocking TCP connect to a dotted IPv4 address and waits up to the time
    // limit for it to complete. Only a connection that really completed counts: a refused
    // or unreachable address, a malformed address and the time running out all give
    // probeNotConnected. The socket is one of openSockets while it waits, so that their
    // owner can end the wait; once they are shut the probe fails at once.
    static int probeConnect (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets);

    // The same connect, which keeps the connection: the connected (blocking) socket, which
    // the caller closes with SocketHandle::close, or -1 when the connect did not complete.
    static int connectTo (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets);

    // Sends once on a connected socket without raising SIGPIPE when the peer has gone.
    // Returns the byte count sent, or -1.
    static int sendOnce (int socketHandle, const void* data, std::size_t size);

    // Reads what is queued without blocking. Returns the byte count, 0 at the end of the
    // stream, or -1 on an error (a reset once the queued bytes have been read).
    static int receiveQueued (int socketHandle, void* buffer, std::size_t size);

private:
    // The connect that probeConnect and connectTo share, one for each platform. On success
    // the connected socket is left open in handle (blocking again); otherwise handle is -1.
    static int connectWithin (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets, int& handle);
};
