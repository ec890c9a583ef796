#pragma once

#include "FaultSet.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace SimUnit
{

/** How a simulated unit is set up. The defaults suit tests: free ports, no datagrams sent. */
struct UnitConfig
{
    std::string bindAddress = "127.0.0.1";
    std::string serial = "ZX26000001";
    uint16_t httpPort = 0;                         // 0: any free port
    uint16_t discoveryPort = 0;                    // 0: any free port
    std::string broadcastAddress;                  // also take discovery probes sent here
    std::string reportTarget;                      // empty: the bind address
    uint16_t reportPort = 0;                       // 0: no reports
    int reportsPerSecond = 20;
    uint16_t announcePort = 0;                     // 0: no announcements
    std::chrono::milliseconds announceInterval { 500 };
    std::string otherSourceAddress = "127.0.0.2";  // where reports come from under that fault
    std::chrono::milliseconds slowReplyPause { 100 };
    std::chrono::milliseconds knobApplyDelay { 0 }; // "/knob?" answered at once, applied this much later
    std::vector<Fault> faults;
    bool lively = false;
};

} // namespace SimUnit
