// The VS Code launcher setting: which root launcher the engine's extension runs.
#pragma once

#include <filesystem>

namespace studio::vscode {

// The setting's file, Korvel/VSCodeLauncher.txt in the user's data folder; empty when there
// is no data folder.
std::filesystem::path launcherSettingPath();

// Writes the launcher's path to the setting atomically; does nothing without a data folder or
// when the launcher is not an existing file. Throws std::runtime_error.
void saveLauncher(const std::filesystem::path& launcher);

}  // namespace studio::vscode
