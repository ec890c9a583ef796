/*
 * Wakes the message thread from any thread through an eventfd. raise adds one to the counter, and
 * the event loop then runs the registered lambda, which reads and so resets the counter before
 * calling the callback. The shared Handle keeps the descriptor open while the lambda still holds
 * it.
 */
#include "platform/WakeSignal.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

// Closed when its last user goes: the watcher, or a callback still on its way.
struct WakeSignal::Handle
{
    const int fd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    ~Handle()
    {
        if (fd >= 0)
            close (fd);
    }
};

WakeSignal::WakeSignal (std::function<void()> callbackOnMessageThread) : handle (std::make_shared<Handle>())
{
    if (! isValid())
        return;

    juce::LinuxEventLoop::registerFdCallback (handle->fd,
                                              [keptOpen = handle, callback = std::move (callbackOnMessageThread)] (int)
                                              {
                                                  std::uint64_t count = 0;

                                                  // Several raises before this read come back as one
                                                  // count, so they cause one callback.
                                                  if (read (keptOpen->fd, &count, sizeof (count)) > 0)
                                                      callback();
                                              });
}

WakeSignal::~WakeSignal()
{
    if (isValid())
        juce::LinuxEventLoop::unregisterFdCallback (handle->fd);
}

bool WakeSignal::isValid() const noexcept
{
    return handle->fd >= 0;
}

void WakeSignal::raise() noexcept
{
    if (! isValid())
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write (handle->fd, &one, sizeof (one));
}
