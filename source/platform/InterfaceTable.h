#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The computer's IPv4 interface addresses, one row per address, in the order in which the
// operating system lists them (getifaddrs).
class InterfaceTable
{
public:
    struct Row
    {
        uint32_t address = 0;   // host byte order
        uint32_t mask = 0;      // host byte order
        bool canBroadcast = false;

        // The address belongs to a real adapter: one that is up and is not the loopback
        // interface. Other rows are listed but never used for sending.
        bool onNamedAdapter = false;
    };

    // Every IPv4 row, or nothing when the list cannot be read.
    static std::optional<std::vector<Row>> read();
};
