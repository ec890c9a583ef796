#pragma once

#include "interface/clap_extensions.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <optional>
#include <set>

namespace juce
{
class MessageThread;
class HostDrivenEventLoop;
}

/*
    Runs JUCE's message loop for one plug-in instance.

    Inside a host, JUCE's loop has no thread of its own. When the host offers timer-support
    or posix-fd-support, its main thread becomes JUCE's message thread: JUCE's file
    descriptors are watched by the host and a short timer dispatches whatever is pending,
    so timers, posted calls and the editor's window events all run on the host's main
    thread. A host that offers neither gets JUCE's own plug-in message thread instead; the
    plug-in then takes the message manager's lock around its main-thread work.

    Created and destroyed on the host's main thread, after init and before destroy.
*/
class ClapMessageLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit ClapMessageLoop (const clap_host_t& host);
    ~ClapMessageLoop() override;

    void onTimer (clap_id timerId);
    void onFd (int fd);

private:
    void fdCallbacksChanged() override;
    void stopWatchingFds();

    static constexpr uint32_t timerPeriodMs = 10;

    const clap_host_t& host;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFds = nullptr;

    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    std::optional<juce::SharedResourcePointer<juce::HostDrivenEventLoop>> hostDrivenLoop;
    clap_id timerId = CLAP_INVALID_ID;
    std::set<int> watchedFds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapMessageLoop)
};
