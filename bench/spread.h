// What the whole-process benchmarks report of their rounds: the median with the lowest and
// highest value, and the machine's load around the run.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace korvel::bench {

struct Spread {
    double median;
    double low;
    double high;
};

inline Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// The first line of /proc/loadavg.
inline std::string loadAverage() {
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    return load;
}

}  // namespace korvel::bench
