// Names and limits of the entries of the Hub storage folder and of its pointer file.
#pragma once

#include <cstddef>

namespace hub {

inline constexpr const char* kSettingsFileName = "hub.json";
inline constexpr const char* kSettingsLockName = "hub.lock";
inline constexpr const char* kVersionsFolderName = "versions";
inline constexpr const char* kEditorFolderName = "Editor";
inline constexpr const char* kStoragePointerName = "HubStorage.json";
inline constexpr const char* kStorageLockName = "HubStorage.lock";

inline constexpr std::size_t kSettingsLimit = 8388608;
inline constexpr std::size_t kStoragePointerLimit = 1048576;

}  // namespace hub
