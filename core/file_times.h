// File-system write times as 100-nanosecond intervals since 1601, the unit Cloud markers keep.
#pragma once

#include <cstdint>

namespace hub {

// The time of seconds since 1970 plus nanoseconds within that second, rounded down.
std::int64_t fileTimeUnits(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace hub
