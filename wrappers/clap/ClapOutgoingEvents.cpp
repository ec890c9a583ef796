#include "ClapOutgoingEvents.h"

bool ClapOutgoingEvents::push (const Event& event) noexcept
{
    const juce::SpinLock::ScopedLockType lock (writeLock);

    if (fifo.getFreeSpace() == 0)
        return false;

    const auto scope = fifo.write (1);
    scope.forEach ([&] (int index) { events[(size_t) index] = event; });
    return true;
}
