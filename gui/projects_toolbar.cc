/*
 * Paints the Projects page's header buttons, search field, filters and view switch, and reads
 * their presses in the same calls. Search, focus and the favorites filter change at once, while
 * menus, new-project actions and the sort and grid choices are put into view.pending. The frame
 * loop calls runPending after the frame is rendered, so those do not change the page halfway
 * through its painting. Choices that alter which entries are shown, or their order, also reset the
 * scroll.
 */
#include <algorithm>
#include <optional>

#include "gui/projects_page.h"
#include "gui/widget_units.h"
#include "render/drevo/canvas.h"
#include "render/ryx/clip_scope.h"

namespace hub {
namespace {

// Stores the view choice in hub.json and shows the list from its top.
void setProjectView(View& view, bool grid, bool byName) {
    // The View's own fields are set beside the hub's stored choice because painting and sorting
    // read them from the View.
    view.grid = grid;
    view.sortByName = byName;
    view.scroll = 0;
    view.hub->setProjectView(ProjectView{grid, byName});
}

}  // namespace

void paintProjectsHeader(View& view, float right) {
    const ryx::Box open{right - 246, 21, 106, 34};
    if (view.button(open, Icon::Folder, "Open", ButtonStyle::Dropdown, "")) {
        // The box is captured by value: this local is gone by the time the pending action runs.
        // The View is captured by reference and must still be alive then.
        view.pending = [&view, open] {
            view.openMenu(open,
                          {Item{"Open project…", [&view] { view.local(false); }, Icon::Folder, {}, false},
                           Item{"Open link…", [&view] { view.openLink("", false, CheckoutEngine{}); }, Icon::Link, {},
                                false},
                           Item{"Add to Hub…", [&view] { view.local(true); }, Icon::Plus, {}, false}},
                          2);
        };
    }
    const ryx::Box create{right - 130, 21, 130, 34};
    if (view.button(create, Icon::Plus, "New project", ButtonStyle::Primary, "")) {
        view.pending = [&view, create] {
            // Without a signed-in account only a local project can be made, so the menu is
            // skipped. The account is looked at when the action runs, not when the button is
            // painted.
            if (view.profile.email.empty()) {
                view.newProject(std::nullopt);
                return;
            }
            view.openMenu(create,
                          {Item{"Local project…", [&view] { view.newProject(std::nullopt); }, Icon::Folder, {}, false},
                           Item{"Cloud project…", [&view] { view.createCloud(); }, Icon::Cloud, {}, false}},
                          2);
        };
    }
}

void paintProjectSearch(View& view, float left, float right) {
    // The field ends at least 22 units before the location filter, which starts at right - 348. A
    // span of 1000 gives the full 300, a span of 600 gives 230.
    const float w = std::min(right - left - 370, 300.0f);
    const ryx::Box field{left, 88, w, 32};
    drevo::Hit clear;
    if (!view.search.empty()) clear = view.hitRegion({left + w - 30, 90, 28, 28}, "Clear search");
    const drevo::Hit hit = view.hitRegion(field, "Search by name or path   Ctrl+F");
    // The clear region lies inside the field, so it is tested first; otherwise a press on it could
    // count as a press on the field and select the text.
    if (clear.pressed) {
        view.search.clear();
        view.scroll = 0;
        view.searchFocused = true;
        view.searchSelectAll = false;
    } else if (hit.pressed) {
        view.searchFocused = true;
        view.searchSelectAll = true;
    } else if (view.window->mousePressed(0) && !view.inputBlocked) {
        view.searchFocused = false;
    }

    view.fillRounded(field, view.surface, 5);
    view.outlineBox(field,
                    view.searchFocused ? view.accent
                    : hit.hovered      ? view.canvas.theme().line
                                       : view.edge,
                    5);
    view.iconShape(Icon::Search, left + 16, 104, 16, view.muted, false);

    // Room is left for the search icon before the text and the clear mark after it: at w = 300 the
    // text spans 31 to 268, and the clear region starts at 270.
    const ryx::Box T{left + 31, 88, w - 63, 32};
    if (view.search.empty() && !view.searchFocused) {
        view.text(T, "Search projects", 14, view.faint, 0, 0, 0);
    } else {
        // The clip lasts to the end of this block and is given in pixels. Its 2 extra units on
        // each side leave room for the selection's margin and for the caret.
        const ryx::ClipScope scope(view.ui->calyvane(), toPixels({T.x - 2, 88, T.width + 4, 32}, view.scale));
        // Dividing by the scale gives UI units, so the width can be compared with T.
        const float tw = view.canvas.measureText(view.search, drevo::TextStyle{14, 0, 0, 1}) / view.scale;
        if (view.searchFocused && view.searchSelectAll && !view.search.empty()) {
            view.fillPanel({T.x - 2, 94, std::min(tw, T.width) + 4, 20}, view.highlight);
        } else if (view.searchFocused) {
            view.fillRounded({T.x + std::min(tw, T.width), 95, 1, 18}, view.accent, 0);
        }
        // The end of a long text stays in sight while it is typed.
        const ryx::Box box = view.searchFocused && tw > T.width ? ryx::Box{T.x - (tw - T.width), 88, tw + 1, 32} : T;
        view.text(box, view.search, 14, view.foreground, 0, 0, 0);
    }
    if (!view.search.empty()) {
        view.iconShape(Icon::Close, left + w - 16, 104, 16, clear.hovered ? view.foreground : view.muted, false);
    }
}

void paintProjectFilters(View& view, float right) {
    static constexpr const char* kLocations[3] = {"All", "Local", "Cloud"};
    // The clamp keeps the label lookup inside the array whatever number the View holds.
    const std::int32_t location = std::clamp(view.location, 0, 2);
    const ryx::Box where{right - 348, 88, 88, 32};
    if (view.button(where, Icon::Chevron, kLocations[location], location == 0 ? ButtonStyle::Quiet : ButtonStyle::Selected,
                    "Filter by location")) {
        view.pending = [&view, where, location] {
            std::vector<Item> items;
            const char* labels[3] = {"All projects", "Local", "Cloud"};
            for (std::int32_t value = 0; value < 3; ++value) {
                items.push_back(Item{labels[value],
                                     [&view, value] {
                                         view.location = value;
                                         view.scroll = 0;
                                     },
                                     value == location ? Icon::Check : Icon::None, {}, false});
            }
            view.openMenu(where, std::move(items), 2);
        };
    }

    if (view.button({right - 252, 88, 32, 32}, Icon::Star, "",
                    view.favoritesOnly ? ButtonStyle::Selected : ButtonStyle::Quiet,
                    view.favoritesOnly ? "Show all projects" : "Favorites only")) {
        // The style and tooltip above were chosen before this toggle, so the button itself shows
        // the new state from the next frame on.
        view.favoritesOnly = !view.favoritesOnly;
        view.scroll = 0;
    }

    const ryx::Box sort{right - 212, 88, 128, 32};
    const drevo::Hit sortHit = view.hitRegion(sort, "Sort projects");
    if (sortHit.hovered) view.fillRounded(sort, view.hover, 5);
    view.iconShape(Icon::Sort, right - 198, 104, 15, view.muted, false);
    view.text({right - 182, 88, 96, 32}, view.sortByName ? "Name" : "Last modified", 14,
              sortHit.hovered ? view.foreground : view.muted, 0, 0, 0);
    if (sortHit.pressed) {
        view.pending = [&view, sort] {
            // The order is read when the menu opens, so the check mark stands at the one then in
            // force.
            const bool byName = view.sortByName;
            view.openMenu(sort,
                          {Item{"Last modified", [&view] { setProjectView(view, view.grid, false); },
                                byName ? Icon::Clock : Icon::Check, {}, false},
                           Item{"Name", [&view] { setProjectView(view, view.grid, true); },
                                byName ? Icon::Check : Icon::File, {}, false}},
                          2);
        };
    }

    view.fillRounded({right - 74, 88, 74, 32}, view.surface, 5);
    const bool grid = view.grid;
    // button must stand before the !grid test because it also paints: the other way round, the
    // selected button would not be drawn. Pressing the view already shown does nothing.
    if (view.button({right - 72, 90, 34, 28}, Icon::GridFilled, "", grid ? ButtonStyle::Selected : ButtonStyle::Quiet,
                    "Grid view") &&
        !grid) {
        view.pending = [&view] { setProjectView(view, true, view.sortByName); };
    }
    if (view.button({right - 36, 90, 34, 28}, Icon::List, "", grid ? ButtonStyle::Quiet : ButtonStyle::Selected,
                    "List view") &&
        grid) {
        view.pending = [&view] { setProjectView(view, false, view.sortByName); };
    }
}

}  // namespace hub
