/*
 * Lays out and paints whatever lies over the page: the popup menu with one submenu, or else the
 * open dialog. openMenu stores the items and clears the selection, and overlays then works out
 * scrolling, position, hover and closing afresh on each call. While a submenu is open,
 * menuSelection counts its rows rather than the main panel's. The row helpers share one rule, that
 * the first shown row stays between 0 and the number of rows that do not fit.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "gui/overlays.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

// The menu's panels stay this far from the window's edges.
constexpr float kEdgeMargin = 10;

// The panel's top-left corner moved inside the window's margins.
float keepInside(float start, float size, float windowSize) {
    // In a window 1160 wide, a panel of 200 may start no further than 950: a start of 1000 becomes
    // 950, and one of 3 becomes 10.
    const float last = windowSize - size - kEdgeMargin;
    return start > last ? last : std::max(start, kEdgeMargin);
}

bool hasSubmenus(const std::vector<Item>& items) {
    return std::any_of(items.begin(), items.end(), [](const Item& item) { return !item.children.empty(); });
}

}  // namespace

std::int32_t menuRowsShown(float windowHeight, std::size_t rows) {
    // A height of 738 gives 704 / 36, so 19 rows. At least one row fits however low the window is,
    // but never more than the list holds.
    const std::int32_t fit = std::max(1, static_cast<std::int32_t>((windowHeight - 34) / kMenuRow));
    return static_cast<std::int32_t>(std::min(static_cast<std::size_t>(fit), rows));
}

std::int32_t clampFirstRow(std::int32_t first, std::size_t rows, std::int32_t shown) {
    // The inner max keeps the upper bound from going below zero when all rows fit. With 30 rows
    // and 19 shown, the last allowed first row is 11.
    return std::clamp(first, 0, std::max(0, static_cast<std::int32_t>(rows) - shown));
}

std::int32_t scrollRowIntoView(std::int32_t first, std::int32_t row, std::int32_t shown) {
    // With 19 rows shown from 0, row 20 moves the first row to 2, while row 5 leaves it at 0.
    return row < first ? row : std::max(first, row - shown + 1);
}

void View::openMenu(ryx::Box anchor, std::vector<Item> items, std::int32_t placement) {
    menu = std::move(items);
    menuAnchor = anchor;
    menuPlacement = placement;
    menuSelection = -1;
    menuFirst = 0;
    submenu = -1;
    menuHover = -1;
    searchFocused = false;
    dirty = true;
}

void View::overlays() {
    if (menu.empty()) {
        if (dialog && dialog->choices.empty()) paintFieldDialog(*this);
        if (dialog && !dialog->choices.empty()) paintChoiceDialog(*this);
        return;
    }
    // The stored index may no longer fit the items, and the code below uses it to look up the
    // submenu's rows.
    if (submenu >= static_cast<std::int32_t>(menu.size()) ||
        (submenu >= 0 && menu[static_cast<std::size_t>(submenu)].children.empty())) {
        submenu = -1;
    }
    const std::int32_t shown = menuRowsShown(height, menu.size());
    menuFirst = clampFirstRow(menuFirst, menu.size(), shown);
    const std::int32_t focusRow = submenu >= 0 ? submenu : menuSelection;
    if (focusRow >= 0) menuFirst = clampFirstRow(scrollRowIntoView(menuFirst, focusRow, shown), menu.size(), shown);

    float w = menuWidth(*this, menu);
    // Leaves room for a submenu beside the main panel.
    if (hasSubmenus(menu)) w = std::min(w, (width - 24) / 2);
    const float h = static_cast<float>(shown) * kMenuRow + 2 * kMenuPadding;
    float y = menuAnchor.y + menuAnchor.height + 5;
    // Opens upwards only if the menu would run past the bottom and there is room above the anchor.
    if (y + h > height - 10 && h + 15 < menuAnchor.y) y = menuAnchor.y - h - 5;
    const float x = menuPlacement == 0 ? menuAnchor.x : menuAnchor.x + menuAnchor.width - w;
    menuBox = {keepInside(x, w, width), keepInside(y, h, height), w, h};

    std::int32_t hoveredRow = -1;
    bool chosen = false;
    paintMenu(*this, hoveredRow, chosen, menuBox, menu, menuFirst, shown, true);
    const double now = glfwGetTime();
    if (hoveredRow != menuHover) {
        menuHover = hoveredRow;
        menuHoverSince = now;
    }
    // A keyboard selection holds off opening by hover. Off the main panel the hovered row is -1,
    // so an open submenu stays while the pointer crosses into it.
    if (menuHover >= 0 && menuSelection < 0 && now - menuHoverSince >= kSubmenuHoverSeconds) {
        const std::int32_t wanted = menu[static_cast<std::size_t>(menuHover)].children.empty() ? -1 : menuHover;
        if (wanted != submenu) {
            submenu = wanted;
            submenuFirst = 0;
            menuSelection = -1;
            dirty = true;
        }
    }

    bool overPanels = contains(menuBox, pointerX, pointerY);
    if (submenu >= 0 && !chosen) {
        const std::vector<Item>& rows = menu[static_cast<std::size_t>(submenu)].children;
        const std::int32_t subShown = menuRowsShown(height, rows.size());
        submenuFirst = clampFirstRow(submenuFirst, rows.size(), subShown);
        if (menuSelection >= 0) {
            submenuFirst = clampFirstRow(scrollRowIntoView(submenuFirst, menuSelection, subShown), rows.size(), subShown);
        }
        // The space on either side, less the gap of 4 to the main panel and the margin of 10. The
        // submenu goes right if it fits there, otherwise left.
        const float left = menuBox.x - 14;
        const float right = width - (menuBox.x + w) - 14;
        const float subWidth = std::min(menuWidth(*this, rows), std::max(left, right));
        const float subHeight = static_cast<float>(subShown) * kMenuRow + 2 * kMenuPadding;
        const float subX = std::max(subWidth <= right ? menuBox.x + w + 4 : menuBox.x - subWidth - 4, kEdgeMargin);
        const float subY = keepInside(menuBox.y + static_cast<float>(submenu - menuFirst) * kMenuRow, subHeight, height);
        const ryx::Box subBox{subX, subY, subWidth, subHeight};
        std::int32_t unused = -1;
        paintMenu(*this, unused, chosen, subBox, rows, submenuFirst, subShown, false);
        overPanels = overPanels || contains(subBox, pointerX, pointerY);
    }
    // A press inside either panel does not close the menu unless it chose a row.
    if (chosen || (!overPanels && canvas.interactive && window->mousePressed(0))) {
        menu.clear();
        submenu = -1;
        dirty = true;
    }
}

}  // namespace hub
