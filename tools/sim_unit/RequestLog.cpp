/*
 * Keeps a capped, mutex-guarded log of requests and wakes waiters on each addition; received
 * counts every addition since the last clear, including entries dropped for capacity, so it can
 * exceed the number stored.
 */
#include "RequestLog.h"

namespace SimUnit
{

void RequestLog::add (RecordedRequest request)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (requests.size() == capacity)
            requests.pop_front();

        requests.push_back (std::move (request));
        ++received;
    }

    // Notifies after the lock is released, so woken waiters need not block on it again.
    changed.notify_all();
}

std::vector<RecordedRequest> RequestLog::all() const
{
    std::lock_guard<std::mutex> guard (lock);
    return { requests.begin(), requests.end() };
}

size_t RequestLog::count() const
{
    std::lock_guard<std::mutex> guard (lock);
    return received;
}

void RequestLog::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    requests.clear();
    received = 0;
}

bool RequestLog::waitForCount (size_t wanted, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, timeout, [&] { return received >= wanted; });
}

} // namespace SimUnit
