/*
 * Lays out and paints one project as a grid tile or a list row, and turns clicks on it into
 * deferred work. The engine chip is worked out first, because its width decides how the date is
 * shown. Hit regions are taken before painting, so hover colours apply in the same pass. A click
 * only stores a function in view.pending, holding its own copy of the project, since the work may
 * reload the list that the reference points into.
 */
#include <fmt/format.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "gui/projects_page.h"
#include "gui/shell.h"
#include "gui/widget_units.h"
#include "render/drevo/canvas.h"

namespace hub {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Any value other than the two named ones, even an unknown one, reads as Viewer.
const char* roleText(const std::string& role) {
    if (role == "owner") return "Owner";
    if (role == "editor") return "Editor";
    return "Viewer";
}

// The hover tooltip of a tile outside its chip and buttons, empty for none.
std::string_view tileTooltip(const View& view, const Project& project, const EngineChip& chip) {
    if (chip.cloudOnly) {
        if (project.revision != 0) return {};
        return project.role == "viewer" ? "No published version" : "Connect local project…";
    }
    // The list already prints the folder under the name, so only the grid needs it as a tooltip.
    // The result refers to text held elsewhere, and the caller copies it at once.
    return view.grid ? std::string_view(projectKeys(view, project).folder) : std::string_view();
}

}  // namespace

ProjectArea projectArea(float left, float right, bool grid) {
    ProjectArea area;
    if (grid) {
        // One extra gap is added so that every column is a tile plus 16. A width of 1040 gives W
        // 1056, 4 columns, tiles 248 wide, a cover of 139.5 rounded to 140, height 200 and pitch
        // 216.
        const float W = right - left + 16;
        area.columns = std::max(2, static_cast<int>(W / 264));
        area.tileWidth = W / static_cast<float>(area.columns) - 16;
        area.coverHeight = std::round(area.tileWidth * 9 / 16);
        area.tileHeight = area.coverHeight + 60;
        area.rowPitch = area.tileHeight + 16;
    } else {
        // The list leaves columns and coverHeight at the defaults of ProjectArea. The page divides
        // by columns, so that default must not be zero.
        area.tileWidth = right - left;
        area.tileHeight = 78;
        area.rowPitch = 78;
    }
    return area;
}

EngineChip engineChip(const View& view, const Project& project) {
    EngineChip chip;
    chip.cloudOnly = project.file.empty();
    chip.existsLocal = project.exists && !chip.cloudOnly;
    const std::string& version = project.version.empty() ? view.defaultVersion : project.version;
    if (chip.existsLocal) {
        chip.installed = std::any_of(view.installs.begin(), view.installs.end(), [&](const Runtime& runtime) {
            return runtime.ready && runtime.version == version;
        });
    }
    if (chip.cloudOnly) {
        chip.label = project.revision == 0 ? std::string("No revisions")
                                           : fmt::format("{} {}", project.role == "viewer" ? "Published" : "Draft",
                                                         project.revision);
    } else if (!project.exists) {
        chip.label = "Unavailable";
    } else if (version.empty()) {
        chip.label = "No engine";
    } else if (!chip.installed) {
        chip.label = version + " missing";
    } else {
        chip.label = version;
    }
    return chip;
}

std::string projectDate(std::int64_t seconds, bool year) {
    const time_t time = static_cast<time_t>(seconds);
    tm local{};
    // A time that cannot be converted gives an empty text instead of a wrong date.
    if (localtime_r(&time, &local) == nullptr) return {};
    const char* month = kMonths[std::clamp(local.tm_mon, 0, 11)];
    if (!year) return fmt::format("{} {}", local.tm_mday, month);
    // tm_year counts from 1900, so 99 prints as 1999.
    return fmt::format("{} {} {:04}", local.tm_mday, month, local.tm_year + 1900);
}

void paintProjectEntry(View& view, const Project& project, const ProjectArea& area, float left, float right,
                       float x, float y) {
    const bool grid = view.grid;
    const float tw = area.tileWidth, th = area.tileHeight, ch = area.coverHeight;
    const float R = x + tw;
    const float nameY = y + ch + (grid ? 19.0f : 27.0f);
    const CloudProject* record = currentCloudProject(view.profile, project);

    const float by = grid ? nameY - 12 : y + th / 2 - 15;
    const ryx::Box F{R - 66, by, 30, 30}, O{R - 32, by, 30, 30};
    const EngineChip chip = engineChip(view, project);
    // Beyond the text, 20 goes to the icon on the left and 2 to spare, and a project on disk needs
    // 20 more for the chevron.
    const float cw = std::ceil(view.canvas.measureText(chip.label, drevo::TextStyle{13, 0, 0, 1}) / view.scale) + 22 +
                     (chip.existsLocal ? 20.0f : 0.0f);
    const bool compact = !grid && tw < 740;
    // In the grid, 112 is what the long date and margins take from the tile. A tile 248 wide
    // leaves the chip 136, and a wider chip makes the date drop its year, which raises the room to
    // 178. Cloud-only entries print a role there, so they are left out.
    const bool shortDate = grid && !project.file.empty() && cw > tw - 112;

    float TL, CX, limit, cy, dateX, dateWidth, dateY, nameRight;
    int dateAlign;
    if (grid) {
        TL = x + 2;
        CX = x + 2;
        limit = shortDate ? R - 68 : R - 110;
        cy = nameY + 23;
        dateX = shortDate ? R - 62 : R - 104;
        dateWidth = shortDate ? 60 : 102;
        dateY = cy - 11;
        dateAlign = 2;
        nameRight = R - 71;
    } else if (compact) {
        TL = x + 112;
        // In a narrow row the chip shares the name's line and the date goes below it. The wide row
        // puts them side by side, centred on the row.
        CX = R - 264;
        limit = R - 70;
        cy = nameY;
        dateX = R - 264;
        dateWidth = 102;
        dateY = nameY + 12;
        dateAlign = 0;
        nameRight = CX - 16;
    } else {
        TL = x + 112;
        CX = R - 384;
        limit = R - 196;
        cy = y + th / 2;
        dateX = R - 190;
        dateWidth = 102;
        dateY = cy - 11;
        dateAlign = 2;
        nameRight = CX - 16;
    }
    // A chip too wide for its place is cut at limit, so everything drawn in it below uses this
    // width, not cw.
    const ryx::Box chipBox{CX, cy - 12, std::min(limit - CX, cw), 24};

    drevo::Hit chipHit;
    // Without a local project there is no version menu to open, so the chip takes no clicks and
    // chipHit keeps its defaults.
    if (chip.existsLocal) chipHit = view.hitRegion(chipBox, "Engine version");
    const drevo::Hit favourite = view.hitRegion(
        F, chip.cloudOnly ? "Copy project link" : project.favorite ? "Remove from favorites" : "Add to favorites");
    const drevo::Hit options = view.hitRegion(O, "Project options");
    const drevo::Hit tile = view.hitRegion({x, y, tw, th}, "");
    if (tile.hovered) {
        const std::string_view tip = tileTooltip(view, project, chip);
        if (!tip.empty()) view.tooltip.assign(tip);
    }
    // The chip and buttons lie inside the tile, so hovering one of them must light the whole entry
    // too.
    const bool anyHovered = tile.hovered || chipHit.hovered || favourite.hovered || options.hovered;
    if (anyHovered) view.fillRounded({x - 5, y, tw + 10, th}, view.hover, 5);

    if (grid) {
        view.cover(project, {x, y, tw, ch});
    } else {
        // 96 by 54 keeps the 16 to 9 shape of the grid cover, and 12 above and below fill the row
        // height of 78.
        view.cover(project, {x, y + 12, 96, 54});
        view.fillPanel({left, y + th - 1, right - left, 1}, view.rule);
    }

    view.text({TL, nameY - 12, nameRight - TL, 24}, project.name, 16, view.foreground, 1, 0, 0);
    if (!grid) {
        view.fitText({TL, nameY + 12, nameRight - TL, 22},
                     chip.cloudOnly ? std::string_view("Korvel Cloud") : std::string_view(projectKeys(view, project).folder),
                     13);
    }

    const float chipWidth = chipBox.width;
    // The signal colour marks an entry that has a path but no usable engine or no files on disk.
    std::uint32_t chipColour = chip.installed || chip.cloudOnly ? view.muted : view.signal;
    if (chipHit.hovered) {
        view.fillRounded({CX - 3, cy - 12, chipWidth + 6, 24}, view.highlight, 4);
        chipColour = view.foreground;
    }
    view.iconShape(chip.cloudOnly ? Icon::Cloud : Icon::Package, CX + 7, cy, 14,
                   chip.cloudOnly ? view.accent : chipColour, false);
    view.text({CX + 20, cy - 12, chipWidth - 20 - (chip.existsLocal ? 20.0f : 0.0f), 24}, chip.label, 13, chipColour, 0,
              0, 0);
    if (chip.existsLocal) {
        view.iconShape(Icon::Chevron, CX + chipWidth - 9, cy, 12, chipHit.hovered ? view.accent : chipColour, false);
    }

    const ryx::Box dateBox{dateX, dateY, dateWidth, 22};
    if (chip.cloudOnly) {
        view.text(dateBox, roleText(project.role), 13, view.muted, 0, dateAlign, 0);
    } else if (project.modified != 0) {
        view.text(dateBox, projectDate(project.modified, !shortDate), 13, view.muted, 0, dateAlign, 0);
    }

    if (!chip.cloudOnly && !project.endpoint.empty()) {
        const ryx::Box badge{x + 6, y + (grid ? 6.0f : 17.0f), 24, 22};
        const std::uint32_t paper = view.paper;
        // Keeps the paper colour and scales its opacity: 255 * 0.78 = 198.9 becomes 199, put back
        // into the top byte.
        const auto alpha = static_cast<std::uint32_t>(std::lround((paper >> 24) * 0.78));
        view.fillRounded(badge, (paper & 0x00FFFFFFu) | alpha << 24, 4);
        view.iconShape(Icon::Cloud, badge.x + 12, badge.y + 11, 16, view.foreground, false);
        if (tile.hovered && contains(badge, view.pointerX, view.pointerY)) {
            std::string tip = fmt::format("{} {}   ·   {}", project.role, project.revision, project.endpoint);
            if (record != nullptr && view.newerDraftRevision(project)) {
                tip += fmt::format("\nDraft {} available in Cloud", record->revision);
            }
            // Set after the tile's own tooltip, so it replaces the folder while the pointer is on
            // the badge.
            view.tooltip = std::move(tip);
        }
    }

    if (favourite.hovered) view.fillRounded(F, view.highlight, 5);
    if (options.hovered) view.fillRounded(O, view.highlight, 5);
    const std::uint32_t starColour =
        project.favorite ? view.accent : favourite.hovered ? view.foreground : view.faint;
    view.iconShape(chip.cloudOnly ? Icon::Link : Icon::Star, R - 51, by + 15, 16, starColour, project.favorite);
    view.iconShape(Icon::More, R - 17, by + 15, 17, options.hovered ? view.foreground : view.muted, false);

    // The right button is read from the window, not from a hit region, so blocked input has to be
    // checked here.
    const bool rightClick = anyHovered && view.window->mousePressed(1) && !view.inputBlocked;
    // The order matters: the menu goes first, so a right click anywhere on the entry opens it, and
    // opening the project comes last.
    if (options.pressed || rightClick) {
        const ryx::Box anchor{x, y, tw, th};
        view.pending = [&view, anchor, copy = project] { view.projectMenu(anchor, copy); };
    } else if (favourite.pressed) {
        if (chip.cloudOnly) {
            view.pending = [&view, copy = project] { copyToClipboard(view, projectLink(copy)); };
        } else {
            view.pending = [&view, copy = project] {
                // Writes the opposite of the state that was painted, so the click does what the
                // star showed.
                view.hub->favorite(copy.file, !copy.favorite);
                view.reload();
            };
        }
    } else if (chipHit.pressed) {
        view.pending = [&view, chipBox, copy = project] { view.versionMenu(chipBox, copy); };
    } else if (tile.pressed) {
        view.pending = [&view, copy = project] { view.openProject(copy, false, false); };
    }
}

}  // namespace hub
