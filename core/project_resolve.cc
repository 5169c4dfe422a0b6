#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/ascii.h"
#include "core/hub.h"
#include "core/project.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

Project Hub::resolveProject(std::string_view project) const {
    const fs::path path = projectFile(korvel::fromUtf8(project));
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        throw fs::filesystem_error("status", path, error);
    }
    if (fs::is_regular_file(status)) return readProject(path);
    const fs::path inFolder = path / kManifestName;
    std::optional<Project> named;
    for (Project& entry : projects()) {
        // A known project's folder may be gone, so the path is matched as text too.
        if (entry.file == path || entry.file == inFolder) return entry;
        if (korvel::equalsIgnoringCase(project, entry.name) ||
            korvel::equalsIgnoringCase(project, entry.file.parent_path().filename().native())) {
            if (named) throw std::runtime_error("Duplicate project name. Use the full path.");
            named = std::move(entry);
        }
    }
    if (!named) throw std::runtime_error("Project not found");
    return *named;
}

}  // namespace hub
