/*
 * Makes a FIFO at the path, and at the end removes it only when it made it. returnsWithin runs the
 * operation on the calling thread while a watch thread waits out the limit. Past the limit, the
 * watch calls release every 50 ms until the operation returns.
 */
#include "NamedPipeInTheWay.h"

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

NamedPipeInTheWay::NamedPipeInTheWay (std::string pipePath, Stuck whoIsStuck) :
    path (std::move (pipePath)),
    stuck (whoIsStuck)
{
    ready = ::mkfifo (path.c_str(), 0600) == 0;
}

NamedPipeInTheWay::~NamedPipeInTheWay()
{
    if (ready)
        ::unlink (path.c_str());
}

bool NamedPipeInTheWay::returnsWithin (std::chrono::milliseconds limit, const std::function<void()>& operation)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::atomic<bool> released { false };

    std::thread watch ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        // With a 200 ms limit and a stuck operation, the watch marks the run failed at 200 ms and
        // plays the other end at about 250, 300 ms and on.
        if (changed.wait_for (lock, limit, [&] { return returned; }))
            return;

        released = true;
        int descriptor = -1;

        while (! changed.wait_for (lock, std::chrono::milliseconds (50), [&] { return returned; }))
            release (descriptor);

        if (descriptor >= 0)
            ::close (descriptor);
    });

    operation();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        returned = true;
    }

    changed.notify_all();
    watch.join();
    return ! released;
}

void NamedPipeInTheWay::release (int& descriptor) const
{
    if (stuck == Stuck::reader)
    {
        // A writer that comes and goes at once: the reader's open returns, and its read
        // finds the end of the file.
        const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);

        if (writer >= 0)
            ::close (writer);

        return;
    }

    // A reader that stays and drains whatever comes.
    if (descriptor < 0)
        descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK);

    char buffer[4096];

    // The drain stops at 0 when no writer is left, or at -1 when the pipe is empty while a writer
    // stays.
    while (descriptor >= 0 && ::read (descriptor, buffer, sizeof (buffer)) > 0)
    {
    }
}
