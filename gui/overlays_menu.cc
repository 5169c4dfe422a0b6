/*
 * Measures and paints one menu panel, either the main list or an open submenu, and reads the
 * pointer while painting. A click on a main row with children opens its submenu through the View's
 * state. A click on another row leaves its action in view.pending and asks the caller to close the
 * menu.
 */
#include <algorithm>

#include "gui/overlays.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

constexpr std::uint32_t kMenuShadow = 0x44000000;

// The two strokes of the right-pointing chevron of a row with a submenu, centred at y.
void paintRowChevron(View& view, float right, float y, std::uint32_t colour) {
    const float s = view.scale;
    const float width = view.canvas.scale() * 1.4f * view.canvas.theme().stroke;
    view.canvas.painter().line({(right - 23) * s, (y - 4) * s}, {(right - 19) * s, y * s}, colour, width);
    view.canvas.painter().line({(right - 19) * s, y * s}, {(right - 23) * s, (y + 4) * s}, colour, width);
}

}  // namespace

// Works in unscaled units, so the measured text is divided by the scale. A label 150 wide gives
// 218, or 238 with a chevron, and paintMenu then leaves 159 for the text in both cases. The window
// limit is applied last and may go below 184.
float menuWidth(View& view, const std::vector<Item>& items) {
    const drevo::TextStyle style{view.canvas.theme().value, 0, 0, 1};
    float widest = 184;
    for (const Item& item : items) {
        const float label = view.canvas.measureText(item.label, style) / view.scale;
        widest = std::max(widest, label + (item.children.empty() ? 68.0f : 88.0f));
    }
    return std::min(widest, view.width - 20);
}

// The caller must keep first + count within items. The outputs hovered and close are only ever set
// here, never cleared, so they need starting values.
void paintMenu(View& view, std::int32_t& hovered, bool& close, ryx::Box panel, const std::vector<Item>& items,
               std::int32_t first, std::int32_t count, bool main) {
    const float x = panel.x, y = panel.y, w = panel.width, h = panel.height;
    view.fillRounded({x, y + 4, w, h}, kMenuShadow, 7);
    view.fillRounded(panel, view.surface, 7);
    view.outlineBox(panel, view.edge, 5);
    // While a submenu is open, menuSelection counts the submenu's rows, so the main panel lights
    // the parent row instead.
    const std::int32_t highlighted = main && view.submenu >= 0 ? view.submenu : view.menuSelection;
    for (std::int32_t r = 0; r < count; ++r) {
        const std::int32_t i = first + r;
        const Item& item = items[static_cast<std::size_t>(i)];
        const ryx::Box row{x + kMenuPadding, y + kMenuPadding + kMenuRow * static_cast<float>(r), w - 12, kMenuRow};
        const float centre = row.y + kMenuRow / 2;
        // Tested on the visible row, not the item, so a scrolled list does not begin with a
        // separator line.
        if (item.separator && r > 0) view.fillPanel({x + 12, row.y, w - 24, 1}, view.edge);
        const drevo::Hit hit = view.hitRegion(row, "");
        const bool lit = i == highlighted || hit.hovered;
        if (lit) view.fillRounded(row, view.highlight, 4);
        const std::uint32_t ink = lit ? view.accent : view.foreground;
        const bool opens = main && !item.children.empty();
        view.iconShape(item.icon, x + 26, centre, 16, ink, false);
        view.text({x + 47, row.y, w - (item.children.empty() ? 59.0f : 79.0f), kMenuRow}, item.label,
                  view.canvas.theme().value, ink, 0, 0, 0);
        if (!item.children.empty()) paintRowChevron(view, x + w, centre, ink);
        if (main && hit.hovered) hovered = i;
        if (!hit.pressed) continue;
        if (opens) {
            view.submenu = i;
            view.submenuFirst = 0;
            // A click selects no submenu row, while opening by key selects row 0.
            view.menuSelection = -1;
            view.dirty = true;
        } else {
            view.pending = item.action;
            close = true;
        }
    }
    if (count < static_cast<std::int32_t>(items.size())) {
        // The thumb is proportional: 10 of 20 rows in a 200 high track give a step of 10 and a
        // thumb 100 long.
        const float step = (h - 2 * kMenuPadding) / static_cast<float>(items.size());
        view.fillPanel({x + w - 5, y + kMenuPadding + static_cast<float>(first) * step, 2, static_cast<float>(count) * step},
                       view.faint);
    }
}

}  // namespace hub
