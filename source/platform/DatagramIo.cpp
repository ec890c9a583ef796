/*
 * Thin POSIX wrappers on a raw socket handle: a non-blocking read of one datagram that reports its
 * IPv4 sender, and a shutdown that wakes blocked waiters.
 */
#include "platform/DatagramIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

int DatagramIo::receiveOne (int socketHandle, char* buffer, std::size_t capacity, std::string& senderAddress)
{
    sockaddr_in source {};
    socklen_t sourceLength = sizeof (source);

    // MSG_DONTWAIT makes an empty queue fail at once with -1 instead of blocking.
    const auto count = ::recvfrom (socketHandle, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&source), &sourceLength);

    if (count < 0)
        return -1;

    char text[INET_ADDRSTRLEN] = {};
    senderAddress = (source.sin_family == AF_INET && inet_ntop (AF_INET, &source.sin_addr, text, sizeof (text)) != nullptr)
                        ? text
                        : "";
    return (int) count;
}

void DatagramIo::wakeWaiters (int socketHandle)
{
    if (socketHandle >= 0)
        ::shutdown (socketHandle, SHUT_RDWR);
}
