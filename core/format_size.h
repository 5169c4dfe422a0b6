// Byte counts as short text for display.
#pragma once

#include <cstdint>
#include <string>

namespace hub {

// "12 KiB" (rounded up) below 1 MiB, then "3.4 MiB" below 1 GiB, then "5.6 GiB".
std::string formatSize(std::uint64_t bytes);

}  // namespace hub
