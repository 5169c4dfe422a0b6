// What running processes use, read from /proc: the programs they run and the files they hold
// open.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace korvel::platform {

// Whether any process this user can inspect runs one of the files or holds one open; true
// when the processes cannot be listed at all.
bool anyProcessUses(const std::vector<FileIdentity>& files);

// Every file that a process this user can inspect runs, maps or holds open, sorted; none when
// the processes cannot be listed at all.
std::optional<std::vector<FileIdentity>> filesInUse();

// The program files of the processes this user can inspect, as /proc names them.
std::vector<std::filesystem::path> runningProgramFiles();

}  // namespace korvel::platform
