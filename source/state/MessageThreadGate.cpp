/*
 * Each posted call carries its own share of the gate, so it can still check and lock the gate
 * after the owner has gone.
 */
#include "state/MessageThreadGate.h"

namespace RVL
{
MessageThreadGate::MessageThreadGate()
    : gate (std::make_shared<Gate>())
{
}

MessageThreadGate::~MessageThreadGate()
{
    close();
}

void MessageThreadGate::post (std::function<void()> call)
{
    juce::MessageManager::callAsync ([gate = gate, call = std::move (call)]
                                     {
                                         const juce::ScopedLock lock (gate->lock);

                                         if (gate->open)
                                             call();
                                     });
}

void MessageThreadGate::close()
{
    // Cleared before the lock is taken: a call that starts later sees the gate shut, and the lock
    // waits out one already running.
    gate->open = false;

    // Waits for a call that is running.
    const juce::ScopedLock lock (gate->lock);
}
} // namespace RVL
