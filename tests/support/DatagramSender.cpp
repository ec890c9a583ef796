/*
 * Sends UDP datagrams from a socket bound to a chosen source address, and finds free loopback
 * ports.
 */
#include "DatagramSender.h"

#include <sys/socket.h>

DatagramSender::DatagramSender (const std::string& sourceAddress)
    : socket (SimUnit::Socket::udp())
{
    // Port 0 takes any free port, so only the source address is fixed.
    socket.bindTo (sourceAddress, 0);
}

bool DatagramSender::send (uint16_t port, const std::string& payload) const
{
    return sendTo ("127.0.0.1", port, payload);
}

bool DatagramSender::sendTo (const std::string& address, uint16_t port, const std::string& payload) const
{
    sockaddr_in target {};
    SimUnit::Socket::makeAddress (address, port, target);
    const auto sent = ::sendto (socket.descriptor(), payload.data(), payload.size(), 0,
                                reinterpret_cast<const sockaddr*> (&target), sizeof (target));
    // True only when the whole payload went out as one datagram.
    return sent == (ssize_t) payload.size();
}

uint16_t DatagramSender::freePort()
{
    // Binding to port 0 makes the system choose a port, which is read back and returned.
    auto probe = SimUnit::Socket::udp();
    probe.bindTo ("127.0.0.1", 0);
    return probe.localPort();
}
