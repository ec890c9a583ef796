/*
 * Builds the stop request on an eventfd: trigger() adds to its counter, and since nothing reads
 * the counter, the descriptor stays readable from then on. Every wait polls it alongside the
 * caller's descriptor, so a trigger ends any wait at once.
 */
#include "StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace SimUnit
{

StopSignal::StopSignal() : eventDescriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (eventDescriptor >= 0)
        ::close (eventDescriptor);
}

void StopSignal::trigger()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (eventDescriptor, &one, sizeof (one));
}

bool StopSignal::isTriggered() const
{
    pollfd entry { eventDescriptor, POLLIN, 0 };
    return ::poll (&entry, 1, 0) > 0;
}

StopSignal::Wait StopSignal::waitFor (int descriptor, short events, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (;;)
    {
        // The remaining time is recomputed on each turn, so an interrupted poll does not restart
        // the full timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        pollfd entries[2] = { { eventDescriptor, POLLIN, 0 }, { descriptor, events, 0 } };
        // A negative descriptor polls only the stop event, which sleepFor uses as an interruptible
        // sleep.
        const auto count = ::poll (entries, descriptor >= 0 ? 2 : 1, static_cast<int> (std::max<std::int64_t> (0, left.count())));

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return Wait::ready; // let the caller's own call report the error

        // The stop is checked before the caller's descriptor, so it wins when both are ready.
        if (entries[0].revents != 0)
            return Wait::stopped;

        if (count > 0)
            return Wait::ready;

        return Wait::timedOut;
    }
}

bool StopSignal::sleepFor (std::chrono::milliseconds time) const
{
    return waitFor (-1, 0, time) != Wait::stopped;
}

} // namespace SimUnit
