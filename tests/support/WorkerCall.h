#pragma once

#include "support/MessagePump.h"

#include <atomic>
#include <thread>

// Calls the function on a thread of its own, as a pool thread of the plug-in would, while
// the calling (message) thread runs the message loop. Returns the function's result once it
// has returned and the messages it posted have been delivered.
template <typename Function>
auto callOnWorker (Function&& function, int timeoutMs = 120000)
{
    std::atomic<bool> done { false };
    decltype (function()) result {};
    std::thread worker ([&] { result = function(); done = true; });
    pumpUntil ([&] { return done.load(); }, timeoutMs);
    worker.join();
    pumpUntil ([] { return true; });
    return result;
}
