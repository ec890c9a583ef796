#pragma once

#include <cstddef>

// Counts heap allocations and mutex locks made by the calling thread while a probe is
// alive, to prove that code meant for real-time threads does neither.
class RealtimeProbe
{
public:
    RealtimeProbe();
    ~RealtimeProbe();

    std::size_t allocations() const;
    std::size_t locks() const;

    RealtimeProbe (const RealtimeProbe&) = delete;
    RealtimeProbe& operator= (const RealtimeProbe&) = delete;
};
