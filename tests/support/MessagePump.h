#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs the message loop in short slices until the condition holds or the time is up.
// Returns whether the condition held.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs the message loop for the given time, for checks that something does NOT happen.
void pumpFor (int milliseconds);
