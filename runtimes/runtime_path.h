// The check that every path of an engine package passes: relative, portable, below the staging
// folder, and never one of the hub's own files or a device name.
#pragma once

#include <filesystem>
#include <string_view>

namespace hub {

// The path of a package entry as written ("bin/tool", forward slashes), or a throw:
// "Invalid runtime path", "Unsafe runtime path: ", "Unexpected Engine entry: ",
// "Reserved runtime path: " with the text as written. A hub package may hold the hub's names.
std::filesystem::path checkRuntimePath(std::string_view text, bool hubEntriesAllowed = false);

}  // namespace hub
