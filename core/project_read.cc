#include <stdexcept>
#include <system_error>

#include "core/ascii.h"
#include "core/cloud_marker.h"
#include "core/file_checks.h"
#include "core/hub.h"
#include "core/project_manifest.h"
#include "core/project_modified.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

bool pinExists(const fs::path& pin) {
    std::error_code error;
    const bool found = fs::exists(pin, error);
    if (error) {
        throw fs::filesystem_error("exists", pin, error);
    }
    return found;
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
    const ManifestHead head = parseManifestHead(readFileLimited(manifest, kManifestLimit), manifest);
    project.name = head.name;
    const fs::path pin = manifest.parent_path() / kPinFileName;
    if (pinExists(pin)) {
        project.version = parsePinnedVersion(readFileLimited(pin, kPinLimit));
    }
    readCloudMarker(project);
    project.modified = projectModified(manifest, head.format);
    return project;
}

}  // namespace hub
