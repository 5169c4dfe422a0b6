/*
 * Formats a byte count in the unit that suits its size.
 */
#include "core/format_size.h"

#include <fmt/format.h>

namespace hub {

std::string formatSize(std::uint64_t bytes) {
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = kKiB * 1024;
    constexpr std::uint64_t kGiB = kMiB * 1024;
    if (bytes < kMiB) {
        // Rounding up shows 1 byte as 1 KiB, while 0 stays 0 KiB; 1048575 bytes show as 1024 KiB.
        return fmt::format("{} KiB", (bytes + kKiB - 1) / kKiB);
    }
    if (bytes < kGiB) {
        return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / static_cast<double>(kMiB));
    }
    return fmt::format("{:.1f} GiB", static_cast<double>(bytes) / static_cast<double>(kGiB));
}

}  // namespace hub
