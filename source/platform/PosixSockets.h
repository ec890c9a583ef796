#pragma once

#include "platform/OpenSockets.h"

#include <cstddef>
#include <string>

// The few socket operations the device link needs beyond JUCE's sockets, on POSIX.
class PosixSockets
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
    // the caller closes with closeSocket, or -1 when the connect did not complete.
    static int connectTo (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets);
    static void closeSocket (int socketHandle);

    // Sends once on a connected socket without raising SIGPIPE when the peer has gone.
    // Returns the byte count sent, or -1.
    static int sendOnce (int socketHandle, const void* data, std::size_t size);

    // Waits up to the time limit until a read on a connected socket will not block: data is
    // queued, the stream has ended or the connection failed. Unlike JUCE's readiness wait it
    // does not give up on a pending error, so the bytes that arrived before a reset are still
    // read. Returns false when the time ran out or the wait failed.
    static bool waitUntilReadable (int socketHandle, int timeoutMs);

    // Reads what is queued without blocking. Returns the byte count, 0 at the end of the
    // stream, or -1 on an error (a reset once the queued bytes have been read).
    static int receiveQueued (int socketHandle, void* buffer, std::size_t size);
};
