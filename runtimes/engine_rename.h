// Renaming an engine folder into or out of its version name, never over anything, with a short
// retry while the system reports the folder busy.
#pragma once

#include <filesystem>

namespace hub {

// Throws RuntimeInUse when the rename of a version folder fails because engine programs run
// from it, else "Cannot rename the engine folder (system error N). Check folder access."
void renameEngineFolder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace hub
