#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Datagram operations on a raw socket handle (see SocketHandle) that JUCE's DatagramSocket lacks.
class DatagramIo
{
public:
    // Reads exactly one waiting datagram without blocking (JUCE's own read would append any
    // further queued datagram to the first, mixing their senders). Returns the byte count,
    // or -1 when nothing could be read; senderAddress gets the source as dotted IPv4 text.
    static int receiveOne (int socketHandle, char* buffer, std::size_t capacity, std::string& senderAddress);

    // A UDP socket that may send to broadcast addresses, bound with address reuse to the
    // local port on every interface; the caller closes it with SocketHandle::close. -1 when
    // no socket could be made, broadcasting is refused or the port cannot be bound.
    static int openBroadcast (int localPort);

    // Sends one datagram to an IPv4 address (host byte order) and port; the result is not
    // looked at, as an answer is what tells whether it arrived.
    static void sendTo (int socketHandle, uint32_t address, int port, const char* data, std::size_t size);
};
