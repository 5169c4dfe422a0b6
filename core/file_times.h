// File-system write times in the two units the hub keeps: whole seconds since 1970 and
// 100-nanosecond intervals since 1601.
#pragma once

#include <cstdint>
#include <filesystem>

namespace hub {

// Rounded down, so a time before 1970 gives the second it falls in.
std::int64_t unixSeconds(std::filesystem::file_time_type time);

std::int64_t fileTimeUnits(std::filesystem::file_time_type time);

}  // namespace hub
