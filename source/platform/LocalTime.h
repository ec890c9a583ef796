#pragma once

#include <ctime>

// The local calendar time of a moment, read without the shared buffer of std::localtime, so
// that any thread may ask.
class LocalTime
{
public:
    static std::tm of (std::time_t moment);
};
