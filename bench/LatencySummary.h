#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The median and 99th percentile of a series of times, and how they print against a baseline.
struct LatencySummary
{
    double median = 0, p99 = 0;

    static LatencySummary of (std::vector<double> millis)
    {
        if (millis.empty())
            return {};

        std::sort (millis.begin(), millis.end());
        return { millis[millis.size() / 2], millis[(millis.size() * 99) / 100] };
    }

    void print (const char* what, const LatencySummary& baseline) const
    {
        std::printf ("%-36s median %7.3f ms   p99 %7.3f ms   ratio to baseline: median %6.1f  p99 %6.1f\n",
                     what, median, p99, median / baseline.median, p99 / baseline.p99);
    }
};
