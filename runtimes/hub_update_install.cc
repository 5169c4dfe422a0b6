#include "runtimes/hub_update_install.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/install_layout.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "runtimes/hub_install_record.h"
#include "runtimes/hub_package.h"
#include "runtimes/install_files.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

constexpr const char* kInstallFailed = "Korvel Hub installation failed";
constexpr std::string_view kStagingPrefix = ".hub-staging-";
constexpr std::string_view kAsidePrefix = ".hub-aside-";

void tell(const HubStepWatch& watch, std::string_view step) {
    if (watch) watch(step);
}

// Folders an earlier try left in versions when it was stopped; only ever written under the lock.
void removeLeftovers(const fs::path& versions) {
    for (const fs::directory_entry& entry : fs::directory_iterator(versions)) {
        const std::string name = entry.path().filename().native();
        if (name.starts_with(kStagingPrefix) || name.starts_with(kAsidePrefix)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// The staged version becomes versions/<version>, new launchers replace the root's, and
// current.txt names the version; every rename is flushed.
void activate(const fs::path& root, const fs::path& staging, const std::string& version, const HubStepWatch& watch) {
    versionDir(staging, version);
    const fs::path target = root / "versions" / version;
    if (platform::entryKind(target) != platform::EntryKind::Missing) {
        const fs::path aside = root / "versions" / (std::string(kAsidePrefix) + randomName());
        require(!platform::renameWithoutReplacingDurably(target, aside), kInstallFailed);
        std::error_code ignored;
        fs::remove_all(aside, ignored);
    }
    tell(watch, "moved-aside");
    require(!platform::renameWithoutReplacingDurably(staging / "versions" / version, target), kInstallFailed);
    tell(watch, "renamed");
    for (const char* launcher : {"korvel", "KorvelHub"}) {
        if (platform::entryKind(staging / launcher) == platform::EntryKind::File) {
            require(platform::renameDurably(staging / launcher, root / launcher, true), kInstallFailed);
        }
    }
    tell(watch, "launchers");
    versionDir(root, version);
    writeFileAtomic(root / "current.txt", version, WriteMode::Replace);
    tell(watch, "current");
}

// Anything that goes wrong before current.txt changes is one failure to the user.
template <typename Step>
void beforeSwitch(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        throw std::runtime_error(kInstallFailed);
    }
}

}  // namespace

fs::path installHubPackage(const fs::path& root, const fs::path& package, const Release& release,
                           const HubStepWatch& watch) {
    // Checked before the package is read for an early answer, and again under the lock, as
    // another hub may activate a newer version meanwhile.
    const auto notOlder = [&] {
        const std::string current = readCurrentVersion(root);
        require(isValidVersion(release.version) && !versionLess(release.version, current),
                "Expected a newer Hub version");
        return current;
    };
    notOlder();
    const HubPackage verified = verifyHubPackage(package, release);
    tell(watch, "verified");

    const std::optional<platform::Handle> lock = platform::tryNamedLock(kHubInstallerLock);
    require(lock.has_value(), kInstallFailed);
    const std::string current = notOlder();
    // A try killed after current.txt changed left its staging folder too.
    const fs::path versions = root / "versions";
    beforeSwitch([&] { removeLeftovers(versions); });
    if (current != release.version) {
        StagingFolder staging(versions / (std::string(kStagingPrefix) + randomName()));
        beforeSwitch([&] {
            require(fs::create_directory(staging.path), kInstallFailed);
            unpackHubPackage(verified, staging);
            tell(watch, "unpacked");
            activate(root, staging.path, release.version, watch);
        });
    }
    writeHubInstallRecord({root, release.version});
    tell(watch, "record");

    const std::optional<HubInstallRecord> record = readHubInstallRecord();
    require(currentVersionDir(root).filename() == release.version && record && record->appPath == root &&
                record->displayVersion == release.version,
            "The new Korvel Hub version is not active");
    return root / "KorvelHub";
}

}  // namespace hub
