#pragma once

#include <chrono>

namespace SimUnit
{

/** A one-shot stop request that every wait of the simulated unit's threads also watches,
    so that stopping never waits for a timeout to run out. */
class StopSignal
{
public:
    StopSignal();
    ~StopSignal();

    StopSignal (const StopSignal&) = delete;
    StopSignal& operator= (const StopSignal&) = delete;

    void trigger();
    bool isTriggered() const;

    enum class Wait
    {
        ready,
        timedOut,
        stopped
    };

    /** Waits until the descriptor has one of the poll events, the time is up or the stop is triggered. */
    Wait waitFor (int descriptor, short events, std::chrono::milliseconds timeout) const;

    /** Sleeps for the given time; false when the stop was triggered meanwhile. */
    bool sleepFor (std::chrono::milliseconds time) const;

private:
    int eventDescriptor;
};

} // namespace SimUnit
