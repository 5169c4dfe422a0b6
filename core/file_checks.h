// The two small file-system checks that all storage code uses: an entry that must be an
// ordinary file or folder, and a bounded whole-file read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace hub {

// False when nothing exists at the path; true for an ordinary folder (folder set) or an ordinary
// file (folder unset); throws for a link or an entry of the other kind.
bool checkOrdinaryPath(const std::filesystem::path& path, bool folder);

// The whole file, at most limit bytes, without a leading UTF-8 byte-order mark.
std::string readFileLimited(const std::filesystem::path& path, std::size_t limit);

}  // namespace hub
