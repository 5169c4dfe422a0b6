/*
 * Reads the marker that links a project folder to a Cloud project, checks it and copies its values
 * into the project record. The folder and the marker are checked as ordinary entries before the
 * content is read, and the server comparison comes last because it needs the fields set before it.
 * Fields are assigned as the checks proceed, so an exception can leave the record partly filled.
 */
#include "core/cloud_marker.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cloud/cloud_id.h"
#include "cloud/endpoint.h"
#include "core/file_checks.h"
#include "core/file_times.h"
#include "core/json.h"
#include "core/text.h"
#include "platform/files.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMarkerLimit = 4096;

[[noreturn]] void invalidMarker() { throw std::runtime_error("Invalid Cloud project marker"); }

// A marker counts only for the server in force; any failure to tell leaves it on another one.
void linkToServer(Project& project, const std::string& markerOrigin) {
    try {
        const std::string origin = korvel::cloud::serverUrl();
        if (markerOrigin == origin) {
            // The endpoint must be set first, because isCloudWorkingCopy hashes it into the folder
            // path it expects.
            project.endpoint = origin;
            project.workingCopy = project.isCloudWorkingCopy();
        }
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

void readCloudMarker(Project& project, const korvel::platform::Handle& projectFolder) {
    // Paths are made only for messages; the files are reached from the open project folder.
    static const fs::path kFolderName = ".korvel";
    static const fs::path kMarkerName = kFolderName / "project.remote.json";
    const fs::path projectPath = project.file.parent_path();
    std::error_code error;
    const std::optional<korvel::platform::EntryStatus> found =
        korvel::platform::entryStatusAt(projectFolder, kMarkerName, true, error);
    if (!found) {
        throw fs::filesystem_error("status", projectPath / kMarkerName, error);
    }
    // A missing marker is also not a File, so it ends here with the record untouched and no error.
    if (found->kind != korvel::platform::EntryKind::File) {
        return;
    }
    // The marker's own status, taken without following a link, also holds its link count and
    // write time.
    if (!checkOrdinaryEntryAt(projectFolder, projectPath, kFolderName, true)) {
        invalidMarker();
    }
    const std::optional<korvel::platform::EntryStatus> own =
        checkOrdinaryEntryAt(projectFolder, projectPath, kMarkerName, false);
    // The entry was seen above, so finding nothing now is treated as an invalid marker, not as an
    // unlinked project.
    if (!own || own->links != 1) {
        invalidMarker();
    }
    project.markerTime = fileTimeUnits(own->writeSeconds, own->writeNanoseconds);
    const std::optional<LimitedRead> bytes =
        readFileLimitedAt(projectFolder, projectPath, kMarkerName, kMarkerLimit, error);
    // Empty only when the open fails; a marker over the limit throws inside readFileLimitedAt.
    if (!bytes) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(projectPath / kMarkerName));
    }
    const korvel::Json document = korvel::Json::parse(bytes->bytes);
    project.cloudId = document.getString("project", "");
    if (!korvel::cloud::isUuid(project.cloudId)) {
        throw std::runtime_error("Invalid cloud project ID");
    }
    project.revision = document.at("revision").asInt();
    const std::int64_t published = document.at("published").asInt();
    const bool viewer = document.at("viewer").asBool();
    // At revision 7 a draft may have published anything from 0 to 7, while a viewer's copy must
    // have exactly 7.
    if (project.revision < 1 || published < 0 || published > project.revision ||
        (viewer && published != project.revision)) {
        throw std::runtime_error("Invalid Cloud project revision");
    }
    project.role = viewer ? "Published" : "Draft";
    // This text stays unless linkToServer finds the marker's origin equal to the current server.
    // The role, id and revision must already be set, since the working copy test reads them.
    project.endpoint = "Other cloud server";
    linkToServer(project, document.getString("origin", ""));
}

}  // namespace hub
