#include "platform/TcpSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace
{
bool setNonBlocking (int handle, bool shouldBeNonBlocking)
{
    const int flags = fcntl (handle, F_GETFL, 0);

    if (flags < 0)
        return false;

    return fcntl (handle, F_SETFL, shouldBeNonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// poll rather than select: a host process may hold more descriptors than an fd_set can name.
bool waitUntilWritable (int handle, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        pollfd entry { handle, POLLOUT | POLLPRI, 0 };
        const int count = poll (&entry, 1, left > 0 ? (int) left : 0);

        if (count < 0 && errno == EINTR)
            continue;

        return count > 0 && (entry.revents & POLLOUT) != 0;
    }
}

bool connectionCompleted (int handle)
{
    int error = 0;
    socklen_t length = sizeof (error);
    return getsockopt (handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}
} // namespace

int TcpSockets::connectWithin (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets, int& handle)
{
    handle = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);

    if (handle < 0)
        return probeNoSocket;

    const auto fail = [&handle] (int result)
    {
        close (handle);
        handle = -1;
        return result;
    };

    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons ((uint16_t) port);

    if (inet_pton (AF_INET, ipv4Address.c_str(), &target.sin_addr) != 1)
        return fail (probeNotConnected);

    if (! setNonBlocking (handle, true))
        return fail (probeNoSocket);

    // A connect that fails at once (no route, a broadcast or multicast address) leaves the
    // socket writable without a pending error, so its own result must be looked at.
    const int started = connect (handle, reinterpret_cast<const sockaddr*> (&target), sizeof (target));
    const bool inProgress = started != 0 && errno == EINPROGRESS;

    if (! setNonBlocking (handle, false))
        return fail (probeBlockingFailed);

    bool connected = false;

    {
        const OpenSockets::Scope scope (openSockets, handle);

        // A connect in progress that fails also makes the socket writable, so its error decides.
        connected = scope.isOpen()
                    && (started == 0 || (inProgress && waitUntilWritable (handle, timeoutMs) && connectionCompleted (handle)));
    }

    return connected ? probeConnected : fail (probeNotConnected);
}

int TcpSockets::sendOnce (int socketHandle, const void* data, std::size_t size)
{
    const auto sent = send (socketHandle, data, size, MSG_NOSIGNAL);
    return sent < 0 ? -1 : (int) sent;
}

int TcpSockets::receiveQueued (int socketHandle, void* buffer, std::size_t size)
{
    const auto received = recv (socketHandle, buffer, size, MSG_DONTWAIT);
    return received < 0 ? -1 : (int) received;
}
