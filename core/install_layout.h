// The hub's own installation: a root with the two stubs, current.txt naming the active
// version, and one folder per hub version under versions. Every check that fails reports the
// incomplete-installation message.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hub {

inline constexpr const char* kIncompleteInstallation =
    "Incomplete Korvel Hub installation. Run the Hub installer to repair it.";

// The named lock held by everything that changes an installation's versions or its record.
inline constexpr const char* kHubInstallerLock = "Korvel.Hub.Installer";

// The folder of the running program's file.
std::filesystem::path exeDir();

// The installation root around a program running from programDir, or programDir itself when
// it does not run from an installation.
std::filesystem::path installRoot(const std::filesystem::path& programDir);

// The whole content of an ordinary file smaller than 1,024 bytes.
std::string readSmallFile(const std::filesystem::path& path);

// The text of current.txt: at most 50 bytes that are one valid version as a whole.
std::string readCurrentVersion(const std::filesystem::path& root);

// The verified folder of the version that current.txt names.
std::filesystem::path currentVersionDir(const std::filesystem::path& root);

// The verified folder root/versions/version.
std::filesystem::path versionDir(const std::filesystem::path& root, std::string_view version);

}  // namespace hub
