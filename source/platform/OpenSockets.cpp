/*
 * Keeps a locked list of socket handles so that shutAll can shut each of them down from another
 * thread, while waitUntilReadable waits in bounded slices so that a shut is noticed on every
 * platform.
 */
#include "platform/OpenSockets.h"

#include "platform/SocketHandle.h"

#include <algorithm>
#include <chrono>

bool OpenSockets::add (int socketHandle)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (shut || socketHandle < 0)
        return false;

    handles.push_back (socketHandle);
    return true;
}

void OpenSockets::remove (int socketHandle)
{
    const std::lock_guard<std::mutex> guard (lock);
    handles.erase (std::remove (handles.begin(), handles.end(), socketHandle), handles.end());
}

void OpenSockets::shutAll()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Setting shut under the same lock that add takes means a racing add is either already in the
    // list and woken here, or refused.
    shut = true;

    for (const auto handle : handles)
        SocketHandle::wakeWaiters (handle);
}

bool OpenSockets::waitUntilReadable (int socketHandle, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        const auto slice = (int) std::min<long long> (std::max<long long> (left, 0), SocketHandle::longestWaitMs);

        if (SocketHandle::waitUntilReadable (socketHandle, slice))
            return true;

        // Example: with 1000 ms asked and slices of 250, the fourth round has left equal to slice
        // and returns false.
        if (shut || left <= slice)
            return false;
    }
}

OpenSockets::Scope::Scope (OpenSockets& ownerToUse, int socketHandle)
    : owner (ownerToUse), handle (socketHandle), added (ownerToUse.add (socketHandle))
{
}

OpenSockets::Scope::~Scope()
{
    if (added)
        owner.remove (handle);
}
