// The two clocks of the renderer benchmarks: wall time, and the CPU time of the calling thread,
// which leaves out waits (on lavapipe the GPU work runs on the driver's own threads).
#pragma once

#include <time.h>

#include <chrono>

namespace korvel::bench {

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace korvel::bench
