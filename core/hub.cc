/*
 * Keeps the settings document in memory and changes it by transactions on a locked file. Setters
 * such as setProjectView pass their edit to update, so they work on the document just reread from
 * disk.
 */
#include "core/hub.h"

#include <utility>

#include "core/file_checks.h"
#include "core/hub_settings.h"
#include "core/lock_file.h"
#include "core/locked_write.h"
#include "core/normalize_path.h"
#include "core/settings_text.h"
#include "core/storage_names.h"

namespace hub {

Hub::Hub(std::filesystem::path programDir, std::filesystem::path home)
    : programDir_(normalizePath(programDir)), home_(normalizePath(home)) {
    reload();
}

std::filesystem::path Hub::versionsDirectory() const { return home_ / kVersionsFolderName; }

void Hub::reload() {
    checkOrdinaryPath(versionsDirectory(), true);
    settings_ = readSettings(home_);
}

void Hub::update(const std::function<void(korvel::Json&)>& change) {
    std::filesystem::create_directories(home_);
    const LockFile lock = lockFile(home_ / kSettingsLockName);
    // Rereading under the lock keeps changes another process saved since the last read, which
    // writing the older copy would undo.
    reload();
    korvel::Json working = settings_;
    change(working);
    tidyHistory(working);
    // The comparison follows the tidying, so a dropped history entry alone is enough to cause a
    // write.
    if (working == settings_) {
        return;
    }
    writeLockedFile(lock, home_ / kSettingsFileName, settingsText(working, kSettingsLimit), WriteMode::Replace);
    // Adopted after the write, so a failed write leaves memory at the document just read.
    settings_ = std::move(working);
}

ProjectView Hub::projectView() const {
    return {.grid = !settings_.getBool("projectList", false), .sortByName = settings_.getBool("sortByName", false)};
}

void Hub::setProjectView(const ProjectView& view) {
    update([&view](korvel::Json& settings) {
        // Stored inverted, so a document without the key shows the grid.
        settings.member("projectList") = !view.grid;
        settings.member("sortByName") = view.sortByName;
    });
}

}  // namespace hub
