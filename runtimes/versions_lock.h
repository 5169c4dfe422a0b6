// The lock that serialises every change of the versions folder across programs.
#pragma once

#include <filesystem>

#include "core/lock_file.h"

namespace hub {

inline constexpr const char* kVersionsLockName = ".korvel-packages.lock";

// Takes the versions lock at once or fails; never waits. The file stays when released, so a
// crashed holder never leaves the versions busy.
LockFile lockVersions(const std::filesystem::path& versions);

}  // namespace hub
