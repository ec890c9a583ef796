#pragma once

#include <chrono>
#include <functional>
#include <string>

/*
    A named pipe where the system expects a file, with nobody at its other end: whoever opens
    it as a file waits there for ever. The test runs the operation under test through
    returnsWithin, which, should the operation still be stuck at the limit, plays the pipe's
    other end until it returns, so that the test fails instead of hanging. The pipe is removed
    at the end.
*/
class NamedPipeInTheWay
{
public:
    // Who would be stuck on the pipe: one that reads the file, or one that writes it.
    enum class Stuck
    {
        reader,
        writer
    };

    NamedPipeInTheWay (std::string path, Stuck stuck);
    ~NamedPipeInTheWay();

    NamedPipeInTheWay (const NamedPipeInTheWay&) = delete;
    NamedPipeInTheWay& operator= (const NamedPipeInTheWay&) = delete;

    // False when the pipe could not be made.
    bool isReady() const noexcept { return ready; }

    // Runs the operation on this thread; true when it returned within the limit.
    bool returnsWithin (std::chrono::milliseconds limit, const std::function<void()>& operation);

private:
    // Plays the other end, which lets a stuck open go on: a writer finds a reader that
    // drains the pipe (kept open in the descriptor), a reader finds the end of the file.
    void release (int& descriptor) const;

    const std::string path;
    const Stuck stuck;
    bool ready = false;
};
