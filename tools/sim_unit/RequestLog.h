#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace SimUnit
{

struct RecordedRequest
{
    std::string path;
    std::string raw; // the bytes received up to and including the empty line
    std::chrono::steady_clock::time_point time;
};

/** Every HTTP request the unit received, oldest first; keeps the newest entries when it is full. */
class RequestLog
{
public:
    static constexpr size_t capacity = 100000;

    void add (RecordedRequest request);
    std::vector<RecordedRequest> all() const;
    size_t count() const;
    void clear();

    /** Waits until at least the given number of requests has been recorded since the last clear;
        false when the time ran out. */
    bool waitForCount (size_t wanted, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<RecordedRequest> requests;
    size_t received = 0;
};

} // namespace SimUnit
