#include "gui/view.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

// Black-blue at alpha 162, red in the low byte.
constexpr std::uint32_t kBackdrop = 0xA20A0300;

}  // namespace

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
    if (menu.empty() && dialog) fillPanel({0, 0, width, height}, kBackdrop);
}

// The overlays take no key yet; an open one still keeps the keys from the page below.
bool View::overlayKeys() { return dialog.has_value() || !menu.empty(); }

}  // namespace hub
