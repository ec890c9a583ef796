#pragma once

#include <atomic>
#include <mutex>
#include <vector>

// The sockets that one object has open, so that another thread can end every wait on them
// at once. shutAll shuts each of them for both directions (a blocked poll, read or connect
// returns at once) and refuses every socket offered afterwards, for good. Whoever added a
// socket removes it before closing it, so a shut never reaches a reused descriptor.
class OpenSockets
{
public:
    // Whether the socket was taken; false once shutAll has run, and the caller gives up.
    bool add (int socketHandle);
    void remove (int socketHandle);

    void shutAll();
    bool isShut() const { return shut; }

    // SocketHandle::waitUntilReadable on one of the sockets, which also ends, with false, once
    // shutAll has run, on every platform (see SocketHandle::longestWaitMs).
    bool waitUntilReadable (int socketHandle, int timeoutMs) const;

    // Adds a socket for the lifetime of the scope and removes it again at its end.
    class Scope
    {
    public:
        Scope (OpenSockets& owner, int socketHandle);
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

        // False when the socket was refused: everything was shut already.
        bool isOpen() const { return added; }

    private:
        OpenSockets& owner;
        const int handle;
        const bool added;
    };

private:
    std::mutex lock;
    std::vector<int> handles;
    std::atomic<bool> shut { false };
};
