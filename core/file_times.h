// File-system write times as 100-nanosecond intervals since 1601, the unit Cloud markers keep.
#pragma once

#include <cstdint>
#include <filesystem>

namespace hub {

std::int64_t fileTimeUnits(std::filesystem::file_time_type time);

}  // namespace hub
