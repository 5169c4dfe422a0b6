// Whether a path lies on a local drive (fixed, removable or in memory) rather than on a network
// share or an optical disc.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvel::platform {

// Classifies the deepest existing folder of the path; false when none can be examined.
bool isOnLocalDrive(const std::filesystem::path& path);

// The rule itself: the file-system magic from statfs and, for FUSE, the mount's type name as
// /proc/self/mountinfo gives it (for example "fuse.sshfs").
bool isLocalFileSystem(unsigned long magic, std::string_view mountType);

}  // namespace korvel::platform
