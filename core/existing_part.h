// Resolving the links of the part of a path that exists, once, where a folder the user gives
// enters the hub; below such a folder links are refused rather than followed.
#pragma once

#include <filesystem>

namespace hub {

struct ResolvedPath {
    // Why resolving stopped short: a link that leads nowhere (missing target or a loop), or an
    // entry that could not be examined.
    enum class Stop { None, Link, Unreadable };
    // The resolved path, or the entry at which resolving stopped.
    std::filesystem::path path;
    Stop stop = Stop::None;
};

// The absolute path with the links of its existing part resolved as realpath resolves them and
// the missing rest appended as given, lexically normalised.
ResolvedPath resolveExistingPart(const std::filesystem::path& path);

}  // namespace hub
