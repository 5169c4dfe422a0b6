#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/ascii.h"
#include "core/cloud_marker.h"
#include "core/file_checks.h"
#include "core/hub.h"
#include "core/project_manifest.h"
#include "core/project_modified.h"
#include "core/text.h"
#include "platform/folders.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

bool pinExists(const fs::path& pin) {
    std::error_code error;
    const bool found = fs::exists(pin, error);
    if (error) {
        throw fs::filesystem_error("exists", pin, error);
    }
    return found;
}

// The pin beside the manifest; empty without one. Opening it is the existence test; only a
// pin that is there but cannot be opened is looked at again, for the exact error.
std::string readPin(const platform::Handle& projectFolder, const fs::path& folder) {
    static const fs::path kPinName = kPinFileName;
    std::error_code error;
    if (const std::optional<LimitedRead> read = readFileLimitedAt(projectFolder, folder, kPinName, kPinLimit, error)) {
        return parsePinnedVersion(read->bytes);
    }
    if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory &&
        pinExists(folder / kPinName)) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(folder / kPinName));
    }
    return "";
}

}  // namespace

Project Hub::readProject(const fs::path& path) const {
    const auto [manifest, status] = locateManifest(path);
    if (!korvel::equalsIgnoringCase(manifest.extension().native(), kManifestExtension) ||
        !fs::is_regular_file(status)) {
        throw std::runtime_error("Select an existing .korvelproj");
    }
    Project project;
    project.file = manifest;
    project.exists = true;
    // Every file is reached from the project folder, so its path is walked once. The folder
    // counts as a base of asset folders only when it is no link itself.
    const fs::path folder = manifest.parent_path();
    platform::Handle projectFolder = platform::openFolderForLookup(folder, false);
    const bool plainFolder = static_cast<bool>(projectFolder);
    if (!plainFolder) {
        projectFolder = platform::openFolderForLookup(folder, true);
    }
    std::error_code error;
    const std::optional<LimitedRead> manifestBytes =
        projectFolder ? readFileLimitedAt(projectFolder, folder, manifest.filename(), kManifestLimit, error)
                      : std::nullopt;
    if (!manifestBytes) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(manifest));
    }
    const ManifestHead head = parseManifestHead(manifestBytes->bytes, manifest);
    project.name = head.name;
    project.version = readPin(projectFolder, folder);
    readCloudMarker(project, projectFolder);
    project.modified = projectModified(projectFolder, plainFolder, manifestBytes->writeSeconds, head.format);
    return project;
}

}  // namespace hub
