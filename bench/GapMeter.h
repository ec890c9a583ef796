#pragma once

#include <juce_events/juce_events.h>

// Measures how long the message thread is kept from its loop: a 5 ms timer records the
// largest gap between its calls while the meter lives. Made and read on the message thread.
class GapMeter : private juce::Timer
{
public:
    GapMeter() { startTimer (5); }
    ~GapMeter() override { stopTimer(); }

    double largestGapMs() const { return largest; }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (last > 0.0)
            largest = juce::jmax (largest, now - last);

        last = now;
    }

    double last = 0.0, largest = 0.0;
};
