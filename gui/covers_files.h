// The cover files of a project folder as the cover code reads them: which entries count, and
// bounded reads that never follow a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hub {

inline constexpr std::size_t kCoverFileLimit = 16 * 1024 * 1024;
inline constexpr std::uint64_t kCoverDecodeBudget = 128ull * 1024 * 1024;

// The write time (100 ns units since 1601) of an ordinary file: it exists and is no link or
// folder, and its folder can be examined and is no link. None otherwise.
std::optional<std::int64_t> ordinaryFileTime(const std::filesystem::path& path);

// How a bounded read of a cover file ended.
enum class CoverRead { Read, NotOrdinary, TooLarge, Failed };

struct CoverBytes {
    CoverRead result = CoverRead::Failed;
    std::string bytes;  // the whole file when read
};

// The whole file of at most limit bytes, opened without following a link.
CoverBytes readCoverBytes(const std::filesystem::path& path, std::size_t limit);

}  // namespace hub
