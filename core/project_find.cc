#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/ascii.h"
#include "core/hub.h"
#include "core/normalize_path.h"
#include "core/project_link.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

bool hasManifestExtension(const fs::path& path) {
    return korvel::equalsIgnoringCase(path.extension().native(), kManifestExtension);
}

bool isNotFound(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// The status following links; absence is a status of its own, every other failure throws.
fs::file_status statusOf(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && !isNotFound(error)) throw fs::filesystem_error("status", path, error);
    return status;
}

// The folder's one manifest, or none; a second one stops the search.
std::optional<fs::path> manifestIn(const fs::path& folder) {
    std::optional<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!hasManifestExtension(entry.path()) || !fs::is_regular_file(statusOf(entry.path()))) continue;
        if (found) {
            throw std::runtime_error("Multiple .korvelproj files in " + korvel::toUtf8(folder) +
                                     ". Specify the full project file path.");
        }
        found = entry.path();
    }
    return found;
}

}  // namespace

Project Hub::findProject(std::string_view project) const {
    if (isProjectLink(project)) throw std::runtime_error("Use a local project path or a Hub project name");
    const fs::path start = project.empty() ? fs::current_path() : normalizePath(korvel::fromUtf8(project));
    const fs::file_status status = statusOf(start);
    if (!fs::exists(status)) {
        Project known = resolveProject(project);
        if (!known.exists) throw std::runtime_error("The project file is unavailable");
        return known;
    }
    if (fs::is_regular_file(status) && hasManifestExtension(start)) return readProject(start);
    // A file inside a project, such as a script, stands for its folder.
    fs::path folder = fs::is_regular_file(status) ? start.parent_path() : start;
    for (;;) {
        if (const std::optional<fs::path> manifest = manifestIn(folder)) return readProject(*manifest);
        if (folder == folder.root_path()) {
            if (!project.empty()) throw std::runtime_error("No .korvelproj found in this directory or its parents");
            return {};
        }
        folder = folder.parent_path();
    }
}

}  // namespace hub
