#include "core/cloud_marker.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "cloud/cloud_id.h"
#include "cloud/endpoint.h"
#include "core/file_checks.h"
#include "core/file_times.h"
#include "core/json.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMarkerLimit = 4096;

[[noreturn]] void invalidMarker() { throw std::runtime_error("Invalid Cloud project marker"); }

// Runs a file-system query whose failure names the query itself.
template <typename Query>
auto queryNamed(const char* name, const fs::path& path, Query query) {
    std::error_code error;
    auto result = query(path, error);
    if (error) {
        throw fs::filesystem_error(name, path, error);
    }
    return result;
}

// A marker counts only for the server in force; any failure to tell leaves it on another one.
void linkToServer(Project& project, const std::string& markerOrigin) {
    try {
        const std::string origin = korvel::cloud::serverUrl();
        if (markerOrigin == origin) {
            project.endpoint = origin;
            project.workingCopy = project.isCloudWorkingCopy();
        }
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

void readCloudMarker(Project& project) {
    const fs::path folder = project.file.parent_path() / ".korvel";
    const fs::path marker = folder / "project.remote.json";
    if (!fs::is_regular_file(fs::status(marker))) {
        return;
    }
    if (!checkOrdinaryPath(folder, true) || !checkOrdinaryPath(marker, false) ||
        queryNamed("hard_link_count", marker,
                   [](const fs::path& p, std::error_code& e) { return fs::hard_link_count(p, e); }) != 1) {
        invalidMarker();
    }
    project.markerTime = fileTimeUnits(queryNamed(
        "last_write_time", marker, [](const fs::path& p, std::error_code& e) { return fs::last_write_time(p, e); }));
    const korvel::Json document = korvel::Json::parse(readFileLimited(marker, kMarkerLimit));
    project.cloudId = document.getString("project", "");
    if (!korvel::cloud::isUuid(project.cloudId)) {
        throw std::runtime_error("Invalid cloud project ID");
    }
    project.revision = document.at("revision").asInt();
    const std::int64_t published = document.at("published").asInt();
    const bool viewer = document.at("viewer").asBool();
    if (project.revision < 1 || published < 0 || published > project.revision ||
        (viewer && published != project.revision)) {
        throw std::runtime_error("Invalid Cloud project revision");
    }
    project.role = viewer ? "Published" : "Draft";
    project.endpoint = "Other cloud server";
    linkToServer(project, document.getString("origin", ""));
}

}  // namespace hub
