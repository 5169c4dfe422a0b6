/*
 * Removes a version under the lock by renaming its folder first and deleting last. A failure while
 * the folder is inspected or emptied of editor data gives it its old name back; a failure during
 * deletion does not.
 */
#include "runtimes/version_removal.h"

#include <string>

#include "core/normalize_path.h"
#include "core/version.h"
#include "runtimes/engine_rename.h"
#include "runtimes/install_files.h"
#include "runtimes/managed_record.h"
#include "runtimes/runtime_in_use.h"
#include "runtimes/runtime_inspection.h"
#include "runtimes/runtime_package.h"
#include "runtimes/versions_lock.h"

namespace hub {

namespace fs = std::filesystem;

void uninstallVersion(std::string_view version, const fs::path& versionsFolder) {
    require(isValidVersion(version), "Invalid Korvel version");
    const fs::path versions = lexicalPath(versionsFolder);
    ensureLocalFolder(versions, false);
    const LockFile lock = lockVersions(versions);
    const fs::path target = versions / utf8Path(version);
    // Read before the rename, as it is also the list that the inspection and the deletion work
    // from.
    RuntimeManifest manifest = readManagedManifest(target);
    findRuntimeUsers(target);

    // Under the recovery name the folder is no version any more, whatever happens next.
    const fs::path recovery = versions / (".korvel-recovery-" + std::string(version) + "-" + randomName());
    renameEngineFolder(target, recovery);
    try {
        RuntimeInspection inspection = inspectRuntime(recovery, manifest);
        moveScreenshots(inspection, versions.parent_path());
        removeEditorData(inspection);
    } catch (...) {
        renameEngineFolder(recovery, target);
        throw;
    }
    // Outside the try, since a partly deleted engine must not get its version name back. A folder
    // that still holds an unlisted file makes fs::remove throw.
    deleteRuntimeFiles(recovery, manifest, true);
}

}  // namespace hub
