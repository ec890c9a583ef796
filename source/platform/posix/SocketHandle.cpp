/*
 * Socket helpers over POSIX calls that wait with poll and wake a waiter by shutting the socket
 * down both ways.
 */
#include "platform/SocketHandle.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

const int SocketHandle::longestWaitMs = INT_MAX;

void SocketHandle::wakeWaiters (int socketHandle)
{
    if (socketHandle >= 0)
        ::shutdown (socketHandle, SHUT_RDWR);
}

bool SocketHandle::waitUntilReadable (int socketHandle, int timeoutMs)
{
    for (;;)
    {
        pollfd entry { socketHandle, POLLIN, 0 };
        const int count = poll (&entry, 1, timeoutMs);

        if (count < 0 && errno == EINTR)
            continue;

        // A hang-up or error counts as readable, so a waiter woken by wakeWaiters goes on to its
        // read.
        return count > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

void SocketHandle::close (int socketHandle)
{
    ::close (socketHandle);
}
