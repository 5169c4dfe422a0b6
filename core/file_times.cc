#include "core/file_times.h"

#include <chrono>
#include <ratio>

namespace hub {

std::int64_t fileTimeUnits(std::filesystem::file_time_type time) {
    using Units = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    constexpr std::int64_t kUnitsFrom1601To1970 = 116444736000000000;
    return std::chrono::floor<Units>(std::chrono::file_clock::to_sys(time)).time_since_epoch().count() +
           kUnitsFrom1601To1970;
}

}  // namespace hub
