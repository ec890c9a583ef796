/*
 * Implements the datagram operations with BSD sockets: openBroadcast makes the socket, receiveOne
 * reads from it one datagram at a time, and sendTo writes to an IPv4 address given in host byte
 * order.
 */
#include "platform/DatagramIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int DatagramIo::receiveOne (int socketHandle, char* buffer, std::size_t capacity, std::string& senderAddress)
{
    sockaddr_in source {};
    socklen_t sourceLength = sizeof (source);

    // On a UDP socket recvfrom takes at most one datagram, dropping any bytes beyond capacity, and
    // MSG_DONTWAIT returns -1 on an empty queue.
    const auto count = ::recvfrom (socketHandle, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&source), &sourceLength);

    if (count < 0)
        return -1;

    char text[INET_ADDRSTRLEN] = {};
    senderAddress = (source.sin_family == AF_INET && inet_ntop (AF_INET, &source.sin_addr, text, sizeof (text)) != nullptr)
                        ? text
                        : "";
    return (int) count;
}

int DatagramIo::openBroadcast (int localPort)
{
    const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);

    if (handle < 0)
        return -1;

    const int on = 1;

    // Without broadcast permission the socket is no use here, so it is closed and -1 returned.
    if (::setsockopt (handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof (on)) != 0)
    {
        ::close (handle);
        return -1;
    }

    ::setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));

    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl (INADDR_ANY);
    local.sin_port = htons ((uint16_t) localPort);

    if (::bind (handle, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0)
    {
        ::close (handle);
        return -1;
    }

    return handle;
}

void DatagramIo::sendTo (int socketHandle, uint32_t address, int port, const char* data, std::size_t size)
{
    sockaddr_in destination {};
    destination.sin_family = AF_INET;
    // The address and port arrive in host order and are turned to network order, so 0xC0A801FF
    // goes to 192.168.1.255.
    destination.sin_addr.s_addr = htonl (address);
    destination.sin_port = htons ((uint16_t) port);
    ::sendto (socketHandle, data, size, 0, reinterpret_cast<const sockaddr*> (&destination), sizeof (destination));
}
