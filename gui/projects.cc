#include <limits>
#include <optional>

#include "core/file_times.h"
#include "gui/view.h"
#include "platform/files.h"

namespace hub {

// The page is not painted yet: nothing is listed.
std::vector<const Project*> View::visibleProjects() const { return {}; }
void View::paintProjects(float, float) {}

bool cloudMarkerChanged(const std::string& server, const Project& project) {
    if (!project.exists || project.cloudId.empty() || project.endpoint != server) return false;
    std::error_code error;
    const std::optional<korvel::platform::EntryStatus> status = korvel::platform::entryStatusAt(
        korvel::platform::Handle(), project.file.parent_path() / ".korvel" / "project.remote.json", false, error);
    // Only an answer tells: a marker that cannot be asked about counts as unchanged.
    if (!status) return false;
    // In the unit the project was read with.
    const std::int64_t written = status->kind == korvel::platform::EntryKind::Missing
                                     ? std::numeric_limits<std::int64_t>::min()
                                     : fileTimeUnits(status->writeSeconds, status->writeNanoseconds);
    return written != project.markerTime;
}

ryx::Box View::scaled(ryx::Box box) const { return {box.x * scale, box.y * scale, box.width * scale, box.height * scale}; }

}  // namespace hub
