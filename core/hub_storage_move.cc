/*
 * Moves the Hub to another storage folder in two stages: the chosen folder is checked and given a
 * settings file if it has none, and only then is the pointer file rewritten to name it. A failure
 * before that last write leaves the old pointer in force. The lock beside the pointer is taken
 * before the one inside the chosen folder, and both are held until setHubHome returns.
 */
#include "core/hub_storage_move.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "core/file_checks.h"
#include "core/hub_home.h"
#include "core/hub_settings.h"
#include "core/json.h"
#include "core/lock_file.h"
#include "core/locked_write.h"
#include "core/settings_text.h"
#include "core/storage_names.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

// The current storage folder; when it is unavailable, going back to the default still works.
std::optional<fs::path> currentHome(bool toDefault) {
    try {
        return hubHome();
    } catch (const std::runtime_error&) {
        if (!toDefault) {
            throw;
        }
        // With no current folder, seedSettings starts from a bare schema document instead of a
        // copy.
        return std::nullopt;
    }
}

// A folder without hub.json may hold only what a fresh storage folder holds.
void requireFreshFolder(const fs::path& folder, bool isDefault) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::path name = entry.path().filename();
        // symlink_status does not follow links, so a link with the editor folder's name is refused
        // even in the default folder.
        const bool editor =
            isDefault && name == kEditorFolderName && entry.symlink_status().type() == fs::file_type::directory;
        if (name != kSettingsLockName && name != kVersionsFolderName && !editor) {
            throw std::runtime_error("Choose an empty directory or an existing Hub profile");
        }
    }
}

void seedSettings(const LockFile& lock, const fs::path& target, const std::optional<fs::path>& current) {
    const korvel::Json settings = current ? readSettings(*current) : korvel::Json{{"schema", 1}};
    writeLockedFile(lock, target / kSettingsFileName, settingsText(settings, kSettingsLimit), WriteMode::CreateOnly);
}

}  // namespace

void setHubHome(const fs::path& target) {
    if (hubHomeOverridden()) {
        throw std::runtime_error("Unset KORVEL_HUB_HOME before changing Hub storage");
    }
    const fs::path chosen = target.empty() ? defaultHubHome() : validateHubFolder(target);
    const fs::path defaultHome = defaultHubHome();
    const bool toDefault = chosen == defaultHome;

    const fs::path settingsFolder = defaultHome.parent_path();
    fs::create_directories(settingsFolder);
    const LockFile storageLock = lockFile(settingsFolder / kStorageLockName);
    const fs::path pointer = settingsFolder / kStoragePointerName;
    checkOrdinaryPath(pointer, false);

    // Read under the storage lock, so another move cannot change the pointer between this and the
    // write below.
    const std::optional<fs::path> current = currentHome(toDefault);
    // An empty optional equals no path, so a return to the default goes on when the current folder
    // is unavailable.
    if (current == chosen) {
        return;
    }
    fs::create_directories(chosen);
    checkOrdinaryPath(chosen / kVersionsFolderName, true);
    if (!checkOrdinaryPath(chosen / kSettingsFileName, false)) {
        requireFreshFolder(chosen, toDefault);
    }

    const LockFile settingsLock = lockFile(chosen / kSettingsLockName);
    // Looked at again under the folder's own lock, since hub.json may have appeared after the
    // first look. An existing one is read only so that readSettings can refuse it.
    if (checkOrdinaryPath(chosen / kSettingsFileName, false)) {
        readSettings(chosen);
    } else {
        seedSettings(settingsLock, chosen, current);
    }
    // The default folder is recorded as an empty home, not as its path.
    const korvel::Json pointerSettings{{"home", toDefault ? std::string() : korvel::toUtf8(chosen)}, {"schema", 1}};
    writeLockedFile(storageLock, pointer, settingsText(pointerSettings, kStoragePointerLimit), WriteMode::Replace);
}

}  // namespace hub
