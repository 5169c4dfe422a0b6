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
    // A known project whose folder is gone still matches by its path.
    const fs::path inFolder = path / kManifestName;
    std::optional<Project> byName;
    for (Project& entry : projects()) {
        if (entry.file == path || entry.file == inFolder) return entry;
        if (korvel::equalsIgnoringCase(project, entry.name) ||
            korvel::equalsIgnoringCase(project, entry.file.parent_path().filename().native())) {
            if (byName) throw std::runtime_error("Duplicate project name. Use the full path.");
            byName = std::move(entry);
        }
    }
    if (!byName) throw std::runtime_error("Project not found");
    return *byName;
}

}  // namespace hub
