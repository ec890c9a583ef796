#include "platform/DatagramIo.h"

#include "platform/SocketHandle.h"
#include "platform/windows/Winsock.h"

#include <winsock2.h>
#include <mswsock.h>
#include <ws2tcpip.h>

// Winsock has no flag for a single read that must not block: the read is only made once a
// wait of no time has said that it will not block.
int DatagramIo::receiveOne (int socketHandle, char* buffer, std::size_t capacity, std::string& senderAddress)
{
    if (! SocketHandle::waitUntilReadable (socketHandle, 0))
        return -1;

    sockaddr_in source {};
    int sourceLength = sizeof (source);

    auto count = ::recvfrom ((SOCKET) socketHandle, buffer, (int) capacity, 0, reinterpret_cast<sockaddr*> (&source), &sourceLength);

    // A datagram longer than the buffer fills it and is cut there, as on POSIX; Winsock calls
    // that an error.
    if (count == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE)
        count = (int) capacity;

    if (count == SOCKET_ERROR)
        return -1;

    char text[INET_ADDRSTRLEN] = {};
    senderAddress = (source.sin_family == AF_INET && inet_ntop (AF_INET, &source.sin_addr, text, sizeof (text)) != nullptr)
                        ? text
                        : "";
    return count;
}

int DatagramIo::openBroadcast (int localPort)
{
    if (! Winsock::start())
        return -1;

    const auto handle = WSASocketW (AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);

    if (handle == INVALID_SOCKET)
        return -1;

    const BOOL on = TRUE;

    if (setsockopt (handle, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*> (&on), sizeof (on)) != 0)
    {
        closesocket (handle);
        return -1;
    }

    setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*> (&on), sizeof (on));

    // Winsock would fail the next read with a reset when a datagram sent earlier was refused
    // (an ICMP "port unreachable"); POSIX ignores those on a socket that is not connected.
    BOOL reportResets = FALSE;
    DWORD returned = 0;
    WSAIoctl (handle, SIO_UDP_CONNRESET, &reportResets, sizeof (reportResets), nullptr, 0, &returned, nullptr, nullptr);

    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl (INADDR_ANY);
    local.sin_port = htons ((u_short) localPort);

    if (bind (handle, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0)
    {
        closesocket (handle);
        return -1;
    }

    return (int) handle;
}

void DatagramIo::sendTo (int socketHandle, uint32_t address, int port, const char* data, std::size_t size)
{
    sockaddr_in destination {};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl (address);
    destination.sin_port = htons ((u_short) port);
    ::sendto ((SOCKET) socketHandle, data, (int) size, 0, reinterpret_cast<const sockaddr*> (&destination), sizeof (destination));
}
