#pragma once

#include "RequestLog.h"

#include <string>
#include <utility>
#include <vector>

// Reads the "/knob?" requests that a simulated unit recorded.
class KnobRequests
{
public:
    using Pair = std::pair<std::string, std::string>; // parameter ID, value text

    static std::vector<Pair> pairsIn (const std::string& path);

    // Every pair of every knob request, in the order the unit received them.
    static std::vector<Pair> allPairs (const SimUnit::RequestLog& log);

    static bool received (const SimUnit::RequestLog& log, const std::string& id, const std::string& value);
};
