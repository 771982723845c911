#pragma once

#include <QtGlobal>

#include <ctime>

// The monotonic clock, shared by every process on the machine (the device
// simulator stamps its "done" lines with it).
inline qint64 MonotonicNs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return qint64(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

// CPU time the whole process has used, all threads together.
inline double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}
