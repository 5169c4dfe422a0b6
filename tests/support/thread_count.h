// The number of threads this process runs right now, for tests that no helper thread outlives
// the call that started it.
#pragma once

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace korvel::testing {

inline int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    }
    throw std::runtime_error("The process status lists no thread count.");
}

// The thread count once it reaches the expected one, or after two seconds: a joined thread may
// still be counted for a moment, since join returns as soon as the thread has left its function
// and the kernel takes it off the list just after.
inline int threadCountOnceSettled(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = threadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadCount();
    }
    return count;
}

}  // namespace korvel::testing
