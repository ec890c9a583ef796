// JUCE's plug-in message thread needs the X11 declarations of juce_gui_basics.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapMessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <algorithm>

ClapMessageLoop::ClapMessageLoop (const clap_host_t& hostIn)
    : host (hostIn)
{
    hostTimers = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
    hostFds = static_cast<const clap_host_posix_fd_support_t*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));

    // With neither extension the host cannot drive the loop, so JUCE's own message thread keeps
    // running.
    if (hostTimers == nullptr && hostFds == nullptr)
        return;

    // Stops JUCE's own message thread and makes this one, the host's main thread, the
    // message thread.
    hostDrivenLoop.emplace();

    // A refused timer leaves timerId invalid, which both the destructor and onTimer check.
    if (hostTimers != nullptr && ! hostTimers->register_timer (&host, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;

    if (hostFds != nullptr)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        // Called once directly to pick up the descriptors JUCE registered before this listener
        // existed.
        fdCallbacksChanged();
    }

    // A host that refused both leaves the loop to JUCE's own thread.
    if (timerId == CLAP_INVALID_ID && watchedFds.empty())
    {
        stopWatchingFds();
        hostDrivenLoop.reset();
    }
}

ClapMessageLoop::~ClapMessageLoop()
{
    if (timerId != CLAP_INVALID_ID)
        hostTimers->unregister_timer (&host, timerId);

    stopWatchingFds();
}

void ClapMessageLoop::stopWatchingFds()
{
    if (hostFds == nullptr)
        return;

    // The listener is removed first, so no fdCallbacksChanged runs while the descriptors are being
    // unregistered.
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

    for (auto fd : watchedFds)
        hostFds->unregister_fd (&host, fd);

    watchedFds.clear();
}

void ClapMessageLoop::onTimer (clap_id id)
{
    // Pending events are processed only for this loop's own timer, and only while the host drives
    // the loop.
    if (id == timerId && hostDrivenLoop.has_value())
        (*hostDrivenLoop)->processPendingEvents();
}

void ClapMessageLoop::onFd (int fd)
{
    if (hostDrivenLoop.has_value())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void ClapMessageLoop::fdCallbacksChanged()
{
    const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();

    // This works in two passes: descriptors JUCE no longer has are unregistered with the host,
    // then new ones are registered. A descriptor the host refuses is left out of watchedFds and is
    // tried again on the next change.
    for (auto it = watchedFds.begin(); it != watchedFds.end();)
    {
        if (std::find (current.begin(), current.end(), *it) == current.end())
        {
            hostFds->unregister_fd (&host, *it);
            it = watchedFds.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (auto fd : current)
        if (watchedFds.count (fd) == 0 && hostFds->register_fd (&host, fd, CLAP_POSIX_FD_READ))
            watchedFds.insert (fd);
}
