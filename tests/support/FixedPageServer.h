#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

// An HTTP server that answers every GET with a fixed raw text chosen by its path (status
// line and headers included, exactly as given) and closes the connection, or resets it right
// after the reply as some small embedded servers do; unknown paths get an empty reply. For
// pages that a well-behaved unit never serves. The listening socket is made in the namespace
// of the constructing thread.
class FixedPageServer
{
public:
    enum class Ending
    {
        close,
        reset
    };

    FixedPageServer (const std::string& address, int port, std::map<std::string, std::string> pages, Ending ending = Ending::close);
    ~FixedPageServer();

    FixedPageServer (const FixedPageServer&) = delete;
    FixedPageServer& operator= (const FixedPageServer&) = delete;

    bool ok() const       { return listener >= 0; }
    int requests() const  { return served; }

private:
    void run();
    void serve (int connection);

    const std::map<std::string, std::string> pages;
    const Ending ending;
    int listener = -1;
    std::atomic<int> served { 0 };
    std::atomic<bool> stop { false };
    std::thread thread;
};
