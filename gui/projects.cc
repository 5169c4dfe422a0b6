/*
 * Paints the projects page: header, search, filters and then the entries that fall inside the
 * visible area. With nothing to list, it shows an engine offer, an empty message or, while the
 * account task is pending, neither message. Layout comes from projectArea and the scroll position
 * from paintScrollbar, and both set where each entry is drawn. A separate check compares a
 * project's cloud marker on disk with the time stored when it was read.
 */
#include <cmath>
#include <limits>
#include <optional>

#include "core/file_times.h"
#include "gui/projects_page.h"
#include "gui/widget_units.h"
#include "platform/files.h"
#include "render/ryx/clip_scope.h"

namespace hub {
namespace {

// What the page shows when no entry is left: the reason and a way on.
void paintEmpty(View& view, float left, float right) {
    // The same three settings are reset by the clear button below, so a new filter has to be added
    // in both places.
    const bool filtered = view.favoritesOnly || !view.search.empty() || view.location != 0;
    const float cx = (left + right) / 2, cy = (view.height + 132) / 2 - 18;
    view.iconShape(filtered ? Icon::Search : Icon::Folder, cx, cy - 36, 32, view.muted, false);
    view.text({left, cy - 4, right - left, 24}, filtered ? "No matching projects" : "No projects yet", 17,
              view.foreground, 1, 1, 0);
    if (filtered) {
        if (view.button({cx - 56, cy + 38, 112, 32}, Icon::None, "Clear filters", ButtonStyle::Normal, "")) {
            view.favoritesOnly = false;
            view.search.clear();
            view.location = 0;
        }
        return;
    }
    if (view.button({cx - 124, cy + 38, 120, 32}, Icon::Folder, "Add project", ButtonStyle::Normal, "")) {
        view.pending = [&view] { view.local(true); };
    }
    if (view.button({cx + 4, cy + 38, 120, 32}, Icon::Link, "Open link", ButtonStyle::Normal, "")) {
        view.pending = [&view] { view.openLink("", false, CheckoutEngine{}); };
    }
}

}  // namespace

void View::paintProjects(float left, float right) {
    paintProjectsHeader(*this, right);
    const bool waiting = accountTask.valid() && projects.empty();
    // The offer replaces search and list only when there is nothing to find and no search or
    // filter is in use. Otherwise a filter without matches would look like a first start.
    if (!waiting && defaultVersion.empty() && projects.empty() && search.empty() && !searchFocused &&
        !favoritesOnly && location == 0) {
        paintEngineOffer(left, right);
        return;
    }
    paintProjectSearch(*this, left, right);
    paintProjectFilters(*this, right);

    const std::vector<const Project*>& shown = shownProjects(*this);
    if (shown.empty()) {
        paintScrollbar(132, 0, right);
        if (!waiting) paintEmpty(*this, left, right);
        return;
    }
    const ProjectArea area = projectArea(left, right, grid);
    const auto columns = static_cast<std::size_t>(area.columns);
    // Rounds up, so 7 entries in 3 columns take 9 / 3 = 3 rows. The early return for an empty list
    // keeps rows at 1 or more, and the unsigned rows - 1 below from wrapping.
    const std::size_t rows = (shown.size() + columns - 1) / columns;
    const float content = static_cast<float>(rows - 1) * area.rowPitch + area.tileHeight;
    const float top = paintScrollbar(132, content, right);
    const ryx::ClipScope scope(ui->calyvane(), toPixels(clip, scale));
    // Rows wholly above the page or below its bottom are neither painted nor hit-tested.
    const float above = std::ceil((132 - area.tileHeight - top) / area.rowPitch);
    // With top -368, tile height 200 and pitch 216, above is 300 / 216 rounded up, 2: row 1 ends
    // at 48, over the page top at 132, and row 2 ends at 264. Negative values are raised to 0
    // before the unsigned cast.
    for (auto row = static_cast<std::size_t>(std::max(above, 0.0f)); row < rows; ++row) {
        const float y = top + static_cast<float>(row) * area.rowPitch;
        if (y >= height) break;
        if (y + area.tileHeight < 132) continue;
        for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t index = row * columns + column;
            if (index >= shown.size()) break;
            // The gap of 16 must match the one projectArea takes off each tile.
            const float x = left + static_cast<float>(column) * (area.tileWidth + 16);
            paintProjectEntry(*this, *shown[index], area, left, right, x, y);
        }
    }
}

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
    // A missing marker counts as the lowest value, so deleting one that had a time is a change. An
    // older time is a change too.
    return written != project.markerTime;
}

ryx::Box View::scaled(ryx::Box box) const { return {box.x * scale, box.y * scale, box.width * scale, box.height * scale}; }

}  // namespace hub
