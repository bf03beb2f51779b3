#pragma once

// Mean, median, 99th percentile and maximum of a benchmark's samples, printed in one line; the
// time since a start and the peak resident memory they are taken from.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace quillpane::bench {

using SteadyClock = std::chrono::steady_clock;

inline double microsecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
}

// The process's peak resident memory so far.
inline long peakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Stats
{
    double mean = 0, p50 = 0, p99 = 0, max = 0;
};

inline Stats statsOf(std::vector<double> values)
{
    Stats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    s.p50 = values[(values.size() - 1) / 2];
    s.p99 = values[static_cast<std::size_t>(0.99 * static_cast<double>(values.size() - 1))];
    s.max = values.back();
    return s;
}

inline void print(const char *what, const Stats &s)
{
    std::printf("  %-22s mean %8.1f us   p50 %8.1f us   p99 %8.1f us   max %8.1f us\n", what, s.mean, s.p50,
                s.p99, s.max);
}

} // namespace quillpane::bench
