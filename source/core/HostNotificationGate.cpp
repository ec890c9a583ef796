#include "core/HostNotificationGate.h"

#include <juce_events/juce_events.h>

void HostNotificationGate::open() noexcept
{
    isOpen = true;
}

void HostNotificationGate::close()
{
    isOpen = false;

    // On the message thread no change can be passing anywhere but further up this call.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto start = juce::Time::getMillisecondCounter();

    while (passing.load() > 0 && juce::Time::getMillisecondCounter() - start < (juce::uint32) closeWaitLimitMs)
        juce::Thread::sleep (1);
}
