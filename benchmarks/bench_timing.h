// The clock and the median the benchmarks with a main of their own time with.
// Depends on POSIX clock_gettime and the C++ library.
#pragma once

#include <stdint.h>
#include <time.h>

#include <algorithm>
#include <vector>

// Monotonic time in nanoseconds; the same clock in every process.
inline int64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
