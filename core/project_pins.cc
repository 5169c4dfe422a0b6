/*
 * Sets and removes the version pin beside a project's manifest. Both operations check the version
 * text first and then work inside the callback given to update, where they read the project afresh
 * and compare its pin with the one the caller expects. Setting replaces the file as a whole, while
 * removal goes through open handles.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "core/atomic_file.h"
#include "core/hub.h"
#include "core/version.h"
#include "platform/file_guard.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

[[noreturn]] void refreshAndRetry() {
    throw std::runtime_error("Cannot reset the project version. Refresh the project and try again.");
}

void requirePin(const Project& project, std::string_view expected) {
    if (project.version != expected) {
        throw std::runtime_error("Project version changed");
    }
}

// Checks and removes the pin file through one descriptor that nobody else holds, so it cannot
// be changed between the check and the removal; a replaced file is not removed.
void removePinFile(const fs::path& folderPath, std::string_view expected) {
    const platform::Handle folder = platform::openFolder(folderPath);
    const platform::Handle file = folder ? platform::openEntry(folder, kPinFileName, false) : platform::Handle();
    if (!file || !platform::claimSoleOpen(file)) {
        refreshAndRetry();
    }
    const std::optional<platform::FileStatus> status = platform::fileStatus(file);
    // The size is tested before the buffer is allocated, so an oversized file costs no memory. A
    // second hard link is refused because removing this name would leave the file in place under
    // the other.
    if (!status || !status->regular || status->links != 1 || status->size > kPinLimit) {
        refreshAndRetry();
    }
    std::string bytes(status->size, '\0');
    // The version is compared again although requirePin has done so, because the file may have
    // been replaced since readProject read it.
    if (!platform::readExactly(file, bytes.data(), bytes.size()) || parsePinnedVersion(bytes) != expected) {
        refreshAndRetry();
    }
    if (!platform::removeIfSame(folder, kPinFileName, status->identity)) {
        throw std::runtime_error("Cannot remove KorvelVersion.txt");
    }
}

}  // namespace

void Hub::pin(const fs::path& path, std::string_view version, const std::optional<std::string>& expected) {
    if (!isValidVersion(version)) {
        throw std::runtime_error("Choose an exact Korvel version");
    }
    update([&](korvel::Json&) {
        const Project project = readProject(path);
        // Without an expected version, the new pin overrides whatever is there.
        if (expected) {
            requirePin(project, *expected);
        }
        // Pinning the version already in place writes nothing, so the pin file keeps its write
        // time.
        if (project.version != version) {
            writeFileAtomic(project.file.parent_path() / kPinFileName, std::string(version) + "\n", WriteMode::Replace);
        }
    });
}

void Hub::unpin(const fs::path& path, std::string_view expected) {
    if (!isValidVersion(expected)) {
        throw std::runtime_error("Expected a pinned Korvel version");
    }
    update([&](korvel::Json&) {
        const Project project = readProject(path);
        requirePin(project, expected);
        removePinFile(project.file.parent_path(), expected);
    });
}

}  // namespace hub
