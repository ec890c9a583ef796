#pragma once

#include <cstddef>
#include <string>

// Datagram operations on a raw POSIX socket handle that JUCE's DatagramSocket lacks.
class DatagramIo
{
public:
    // Reads exactly one waiting datagram without blocking (JUCE's own read would append any
    // further queued datagram to the first, mixing their senders). Returns the byte count,
    // or -1 when nothing could be read; senderAddress gets the source as dotted IPv4 text.
    static int receiveOne (int socketHandle, char* buffer, std::size_t capacity, std::string& senderAddress);

    // Shuts the socket down for both directions so that every wait on it returns at once.
    // The handle stays open; whoever owns the socket still closes it.
    static void wakeWaiters (int socketHandle);
};
