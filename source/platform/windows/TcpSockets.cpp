#include "platform/TcpSockets.h"

#include "platform/SocketHandle.h"
#include "platform/windows/Winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace
{
bool setNonBlocking (SOCKET handle, bool shouldBeNonBlocking)
{
    u_long mode = shouldBeNonBlocking ? 1 : 0;
    return ioctlsocket (handle, FIONBIO, &mode) == 0;
}

// Winsock reports a connect that completed in the write set and one that failed in the
// except set. Shutting the socket down does not end the wait, so it is made in slices and
// ends once the open sockets are shut.
bool waitUntilConnected (SOCKET handle, int timeoutMs, const OpenSockets& openSockets)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! openSockets.isShut())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        const auto sliceMs = (int) std::min<long long> (std::max<long long> (left, 0), SocketHandle::longestWaitMs);
        fd_set writable, failed;
        FD_ZERO (&writable);
        FD_ZERO (&failed);
        FD_SET (handle, &writable);
        FD_SET (handle, &failed);
        timeval limit { sliceMs / 1000, (sliceMs % 1000) * 1000 };
        const auto count = select (0, nullptr, &writable, &failed, &limit);

        if (count != 0)
            return count > 0 && FD_ISSET (handle, &writable) && ! FD_ISSET (handle, &failed);

        if (left <= sliceMs)
            return false;
    }

    return false;
}

bool connectionCompleted (SOCKET handle)
{
    int error = 0;
    int length = sizeof (error);
    return getsockopt (handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*> (&error), &length) == 0 && error == 0;
}
} // namespace

int TcpSockets::connectWithin (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets, int& handle)
{
    // Not inherited, so that no process the host starts keeps the connection open.
    const auto socketHandle = Winsock::start()
                                  ? WSASocketW (AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT)
                                  : INVALID_SOCKET;

    if (socketHandle == INVALID_SOCKET)
        return probeNoSocket;

    handle = (int) socketHandle;

    const auto fail = [&handle, socketHandle] (int result)
    {
        closesocket (socketHandle);
        handle = -1;
        return result;
    };

    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons ((u_short) port);

    if (inet_pton (AF_INET, ipv4Address.c_str(), &target.sin_addr) != 1)
        return fail (probeNotConnected);

    if (! setNonBlocking (socketHandle, true))
        return fail (probeNoSocket);

    // A connect that fails at once (no route, a broadcast or multicast address) is a failure,
    // whatever select would say afterwards, so its own result must be looked at.
    const int started = connect (socketHandle, reinterpret_cast<const sockaddr*> (&target), sizeof (target));
    const bool inProgress = started != 0 && WSAGetLastError() == WSAEWOULDBLOCK;

    bool connected = false;

    {
        const OpenSockets::Scope scope (openSockets, handle);

        connected = scope.isOpen()
                    && (started == 0 || (inProgress && waitUntilConnected (socketHandle, timeoutMs, openSockets) && connectionCompleted (socketHandle)));
    }

    if (! connected)
        return fail (probeNotConnected);

    // Switched back only once the connect has ended, so that nothing depends on how Winsock
    // treats a pending connect on a socket made blocking again.
    return setNonBlocking (socketHandle, false) ? probeConnected : fail (probeBlockingFailed);
}

int TcpSockets::sendOnce (int socketHandle, const void* data, std::size_t size)
{
    const auto sent = send ((SOCKET) socketHandle, static_cast<const char*> (data), (int) std::min (size, (std::size_t) INT_MAX), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

// Winsock has no flag for a single read that must not block: the read is only made once a
// wait of no time has said that it will not block.
int TcpSockets::receiveQueued (int socketHandle, void* buffer, std::size_t size)
{
    if (! SocketHandle::waitUntilReadable (socketHandle, 0))
        return -1;

    const auto received = recv ((SOCKET) socketHandle, static_cast<char*> (buffer), (int) std::min (size, (std::size_t) INT_MAX), 0);
    return received == SOCKET_ERROR ? -1 : received;
}
