#include "core/hub_prune.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/install_layout.h"
#include "core/normalize_path.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/names.h"
#include "platform/procfs.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;
using korvel::names::Program;

namespace {

[[noreturn]] void incomplete() { throw std::runtime_error(kIncompleteInstallation); }

struct KnownFile {
    const platform::Handle* folder;
    fs::path name;
    platform::FileIdentity identity;
};

// An ordinary file with one name, not read-only, reached without following a link. It is not
// kept open, so that only other holders count as users of it.
KnownFile checkKnownFile(const platform::Handle& folder, const fs::path& name) {
    const platform::Handle handle = platform::openEntry(folder, name, false);
    const std::optional<platform::FileStatus> status = handle ? platform::fileStatus(handle) : std::nullopt;
    if (!status || !status->regular || status->links != 1 || !status->ownerWritable) {
        incomplete();
    }
    return {&folder, name, status->identity};
}

}  // namespace

void removeHubVersion(const fs::path& root, std::string_view version) {
    const fs::path folder = versionDir(root, version);
    const platform::Handle versionFolder = platform::openEntry(platform::Handle(), folder, true);
    const platform::Handle assets =
        versionFolder ? platform::openEntry(versionFolder, "hub-assets", true) : platform::Handle();
    if (!assets) {
        incomplete();
    }
    std::vector<KnownFile> files;
    for (Program program : {Program::Cli, Program::Hub, Program::Mcp}) {
        files.push_back(checkKnownFile(versionFolder, korvel::names::fileName(program)));
    }
    for (const char* name : {"korvel-logic.vsix", "hub.md", "THIRD_PARTY.txt"}) {
        files.push_back(checkKnownFile(versionFolder, name));
    }
    for (const char* name : {"uiPS.spv", "uiVS.spv", "nocturne.theme"}) {
        files.push_back(checkKnownFile(assets, name));
    }
    files.push_back(checkKnownFile(versionFolder, "KorvelHub.json"));

    // Linux deletes files that are open or running, so a version in use is kept by asking /proc.
    std::vector<platform::FileIdentity> identities;
    for (const KnownFile& file : files) {
        identities.push_back(file.identity);
    }
    if (platform::anyProcessUses(identities)) {
        incomplete();
    }
    for (const KnownFile& file : files) {
        if (!platform::removeIfSame(*file.folder, file.name, file.identity)) {
            incomplete();
        }
    }
    platform::removeEntry(folder / "hub-assets");
    platform::removeEntry(folder);
}

void pruneOldVersions(const fs::path& programDir) noexcept {
    try {
        const fs::path root = installRoot(programDir);
        if (root == programDir) {
            return;
        }
        const std::optional<platform::Handle> marker = platform::tryNamedLock(kHubInstallerLock);
        if (!marker) {
            return;
        }
        if (normalizePath(currentVersionDir(root)) != normalizePath(programDir)) {
            return;  // only the current version prunes
        }
        const std::string running = programDir.filename().native();
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "versions")) {
            const std::string name = entry.path().filename().native();
            if (!isValidVersion(name) || !versionLess(name, running)) {
                continue;
            }
            try {
                removeHubVersion(root, name);
            } catch (const std::exception&) {
                // A version that cannot be removed now is left for a later start.
            }
        }
    } catch (const std::exception&) {
        // Pruning never keeps the hub from starting.
    }
}

}  // namespace hub
