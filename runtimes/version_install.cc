#include "runtimes/version_install.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/normalize_path.h"
#include "core/version.h"
#include "runtimes/engine_rename.h"
#include "runtimes/install_files.h"
#include "runtimes/managed_record.h"
#include "runtimes/release_catalog.h"
#include "runtimes/runtime_in_use.h"
#include "runtimes/runtime_inspection.h"
#include "runtimes/versions_lock.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

Release findRelease(std::string_view catalog, std::string_view version) {
    for (Release& release : parseReleaseCatalog(catalog, nullptr)) {
        if (release.version == version) {
            return std::move(release);
        }
    }
    throw std::runtime_error("Version is not in this runtime catalog");
}

// The unpacked files and the record reach the disk before the folder takes the version's name,
// so a crash never leaves a version folder with empty or missing files.
void makeDurable(const StagingFolder& staging) {
    require(korvel::platform::syncFileSystem(staging.path), "Cannot write runtime data");
}

// Best effort once the new copy is in place: the old copy's editor files move into the new one
// and the old copy goes. Anything unexpected ends it and the recovery folder stays.
void clearOldCopy(const fs::path& recovery, RuntimeManifest manifest, const fs::path& target, const fs::path& home) {
    try {
        RuntimeInspection inspection = inspectRuntime(recovery, manifest);
        for (const auto& [name, content] : inspection.restore) {
            const korvel::platform::Handle file = createNewFile(target / name);
            if (!file) {
                return;
            }
            writeAllBytes(file, content);
        }
        moveScreenshots(inspection, home);
        removeEditorData(inspection);
        deleteRuntimeFiles(recovery, manifest, true);
    } catch (...) {
        // The repair itself succeeded; what is left stays in the recovery folder.
    }
}

}  // namespace

StagingFolder createPrivateFolder(const fs::path& path) {
    // Created before it is owned, so a taken name is never removed.
    if (!fs::create_directory(path)) {
        throw std::runtime_error("Cannot create a private installation folder");
    }
    return StagingFolder(path);
}

void installVersion(std::string_view catalog, std::string_view version, const fs::path& versionsFolder, bool repair) {
    require(isValidVersion(version), "Invalid Korvel version");
    const Release release = findRelease(catalog, version);
    const fs::path versions = lexicalPath(versionsFolder);
    ensureLocalFolder(versions, !repair);
    const LockFile lock = lockVersions(versions);
    const fs::path target = versions / utf8Path(version);
    std::optional<RuntimeManifest> oldManifest;
    if (repair) {
        oldManifest = readManagedManifest(target);
        findRuntimeUsers(target);
    } else {
        require(!fileAttributes(target), "Version folder already exists");
    }

    StagingFolder staging = createPrivateFolder(versions / (".korvel-install-" + randomName()));
    fetchRuntimePackage(catalog, release, staging, target);
    makeDurable(staging);
    const fs::path recovery = versions / (".korvel-recovery-" + std::string(version) + "-" + randomName());
    if (repair) {
        // The download may have taken long: the old copy must still be the same and unused.
        readManagedManifest(target);
        findRuntimeUsers(target);
        renameEngineFolder(target, recovery);
    }
    try {
        renameEngineFolder(staging.path, target);
    } catch (...) {
        if (repair) {
            renameEngineFolder(recovery, target);
        }
        throw;
    }
    staging.owned = false;
    if (repair) {
        clearOldCopy(recovery, std::move(*oldManifest), target, versions.parent_path());
    }
}

}  // namespace hub
