// Removing older hub versions from an installation once a newer hub runs.
#pragma once

#include <filesystem>
#include <string_view>

namespace hub {

// Run by the current version at start-up: removes the version folders older than its own,
// while holding the installer marker. Never throws; a version in use is kept.
void pruneOldVersions(const std::filesystem::path& programDir) noexcept;

// Deletes the known files of one version folder, all or none, then the folder when it is left
// empty. Refused while any of the files is in use.
void removeHubVersion(const std::filesystem::path& root, std::string_view version);

}  // namespace hub
