#pragma once

#include "Socket.h"

#include <cstdint>
#include <string>

// Sends datagrams on loopback from a chosen source address, standing in for a unit.
class DatagramSender
{
public:
    explicit DatagramSender (const std::string& sourceAddress = "127.0.0.1");

    // To a port on loopback, or to any address.
    bool send (uint16_t port, const std::string& payload) const;
    bool sendTo (const std::string& address, uint16_t port, const std::string& payload) const;

    // A port on which nothing listens right now, for a receiver to bind.
    static uint16_t freePort();

private:
    SimUnit::Socket socket;
};
