// The one form in which the hub keeps folder and file paths: absolute, lexically normal, no
// trailing separator.
#pragma once

#include <filesystem>

namespace hub {

// Works on the text alone; the path need not exist. An empty path is refused.
std::filesystem::path normalizePath(const std::filesystem::path& path);

// The lexical normal form without a trailing separator, on the text alone; a relative path
// stays relative.
std::filesystem::path lexicalPath(const std::filesystem::path& path);

}  // namespace hub
