#include "core/file_times.h"

namespace hub {

std::int64_t fileTimeUnits(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t kUnitsPerSecond = 10000000;
    constexpr std::int64_t kUnitsFrom1601To1970 = 116444736000000000;
    // Nanoseconds never go below 0, so whole units are rounded down before 1970 as well.
    return seconds * kUnitsPerSecond + nanoseconds / 100 + kUnitsFrom1601To1970;
}

}  // namespace hub
