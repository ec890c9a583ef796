#pragma once

// Operations on one raw socket handle that the socket users share. A handle is an int, as
// JUCE's sockets hold it: a descriptor on POSIX, a Winsock SOCKET on Windows; -1 is none.
class SocketHandle
{
public:
    // Shuts the socket down for both directions so that every wait on it returns at once.
    // The handle stays open; whoever owns the socket still closes it.
    static void wakeWaiters (int socketHandle);

    // Waits up to the time limit until a read will not block: data is queued, the stream has
    // ended or the socket failed. Unlike JUCE's readiness wait it does not give up on a
    // pending error, so the bytes that arrived before a reset are still read. Returns false
    // when the time ran out or the wait failed.
    static bool waitUntilReadable (int socketHandle, int timeoutMs);

    static void close (int socketHandle);

    // How long one wait may last when another thread may have to end it. Shutting a socket
    // down ends every wait on it on POSIX, so there a wait is never cut; Winsock does not
    // end a select that way, so there a wait is made in slices of this length, and whoever
    // shuts the socket down is heard at the end of a slice.
    static const int longestWaitMs;
};
