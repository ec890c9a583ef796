#include "platform/SocketHandle.h"

#include <winsock2.h>

#include <algorithm>

const int SocketHandle::longestWaitMs = 50;

void SocketHandle::wakeWaiters (int socketHandle)
{
    if (socketHandle >= 0)
        ::shutdown ((SOCKET) socketHandle, SD_BOTH);
}

// Winsock's select names its sockets in a list, not by number, so it has no limit on the
// handle values that poll avoids on POSIX. A failed socket is reported readable.
bool SocketHandle::waitUntilReadable (int socketHandle, int timeoutMs)
{
    const auto limitMs = std::max (0, timeoutMs);
    fd_set readable;
    FD_ZERO (&readable);
    FD_SET ((SOCKET) socketHandle, &readable);
    timeval limit { limitMs / 1000, (limitMs % 1000) * 1000 };
    return ::select (0, &readable, nullptr, nullptr, &limit) > 0;
}

void SocketHandle::close (int socketHandle)
{
    ::closesocket ((SOCKET) socketHandle);
}
