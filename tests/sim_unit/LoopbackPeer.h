#pragma once

#include "Socket.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

/** The computer's side of the tests: plain HTTP requests and datagrams on loopback. */
class LoopbackPeer
{
public:
    struct Reply
    {
        bool connected = false;
        std::string bytes;
        int reads = 0;              // reads that returned data
        bool closedByUnit = false;  // the unit closed before the read limit or the wait ran out
    };

    /** Sends one GET and reads until the unit closes, nothing arrives for the idle time, or
        the byte limit is reached. */
    static Reply get (const std::string& address, uint16_t port, const std::string& path,
                      std::chrono::milliseconds idle = std::chrono::milliseconds (2000),
                      size_t byteLimit = 1 << 20);

    /** True when a TCP connection completes within the time; errnoOut gets the failure. */
    static bool connects (const std::string& address, uint16_t port, std::chrono::milliseconds timeout, int* errnoOut = nullptr);

    struct Datagram
    {
        std::string text;
        std::string source;
    };

    static SimUnit::Socket boundUdp (const std::string& address = "127.0.0.1");
    static void send (const SimUnit::Socket& from, const std::string& address, uint16_t port, const std::string& text);
    static std::optional<Datagram> receive (const SimUnit::Socket& on, std::chrono::milliseconds timeout);
};
