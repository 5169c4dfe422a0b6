// The number of threads this process runs right now, for tests that no helper thread outlives
// the call that started it.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace korvel::testing {

inline int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    }
    throw std::runtime_error("The process status lists no thread count.");
}

}  // namespace korvel::testing
