// Finding the Codex command-line agent: KORVEL_CODEX, else codex on PATH.
#pragma once

#include <filesystem>

namespace hub {

// Absolute, and links followed a regular file with an execute bit.
bool isExecutableFile(const std::filesystem::path& path);

// There are no app packages here: always the empty path.
std::filesystem::path findCodexPackage();

// The absolute path of codex; throws std::runtime_error when none is found.
std::filesystem::path findCodex();

}  // namespace hub
