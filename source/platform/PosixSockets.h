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

    // Sends once on a connected socket without raising SIGPIPE when the peer has gone.
    // Returns the byte count sent, or -1.
    static int sendOnce (int socketHandle, const void* data, std::size_t size);
};
