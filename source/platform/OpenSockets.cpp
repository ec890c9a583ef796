#include "platform/OpenSockets.h"

#include "platform/SocketHandle.h"

#include <algorithm>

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
    shut = true;

    for (const auto handle : handles)
        SocketHandle::wakeWaiters (handle);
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
