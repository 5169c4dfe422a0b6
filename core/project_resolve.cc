#include <filesystem>
#include <optional>
#include <stdexcept>

#include "core/ascii.h"
#include "core/hub.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

Project Hub::resolveProject(const std::string& text) const {
    const fs::path path = projectFile(korvel::fromUtf8(text));
    if (fs::is_regular_file(fs::status(path))) return readProject(path);
    // Paths compare byte for byte (the file system tells case apart); names ignore ASCII case.
    const fs::path inFolder = path / "Game.korvelproj";
    std::optional<Project> named;
    for (Project& entry : projects()) {
        if (entry.file == path || entry.file == inFolder) return entry;
        if (korvel::equalsIgnoringCase(text, entry.name) ||
            korvel::equalsIgnoringCase(text, korvel::toUtf8(entry.file.parent_path().filename()))) {
            if (named) throw std::runtime_error("Duplicate project name. Use the full path.");
            named = std::move(entry);
        }
    }
    if (!named) throw std::runtime_error("Project not found");
    return *named;
}

}  // namespace hub
