/*
 * Turns an argument into a project: a path to a regular file is read directly, and anything else
 * is looked up in the project list by exact path, or by project or folder name ignoring case.
 */
#include <optional>
#include <stdexcept>

#include "core/ascii.h"
#include "core/hub.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

Project Hub::resolveProject(std::string_view argument) const {
    const fs::path path = projectFile(korvel::fromUtf8(argument));
    // Follows links; only "not found" lets the list be searched.
    if (fs::is_regular_file(fs::status(path))) {
        return readProject(path);
    }
    const fs::path inFolder = path / kManifestName;
    std::optional<Project> named;
    for (Project& entry : projects()) {
        // A path match wins at once, even after an earlier name match, but two name matches met
        // before it already throw.
        if (entry.file.native() == path.native() || entry.file.native() == inFolder.native()) {
            return entry;
        }
        if (korvel::equalsIgnoringCase(argument, entry.name) ||
            korvel::equalsIgnoringCase(argument, entry.file.parent_path().filename().native())) {
            if (named) {
                throw std::runtime_error("Duplicate project name. Use the full path.");
            }
            named = std::move(entry);
        }
    }
    if (!named) {
        throw std::runtime_error("Project not found");
    }
    return *named;
}

}  // namespace hub
