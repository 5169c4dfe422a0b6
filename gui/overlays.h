// The popup menu's and the modal dialog's shared geometry and painters, for the overlay files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/view.h"

namespace hub {

inline constexpr float kMenuRow = 36;
inline constexpr float kMenuPadding = 6;
// How long the pointer rests on a row before its submenu opens or an open one closes.
inline constexpr double kSubmenuHoverSeconds = 0.18;

// The rows of a list of the given length shown in a window of the given height (UI units).
std::int32_t menuRowsShown(float windowHeight, std::size_t rows);
// The first shown row kept in [0, rows - shown].
std::int32_t clampFirstRow(std::int32_t first, std::size_t rows, std::int32_t shown);
// The first shown row moved just enough to show the row.
std::int32_t scrollRowIntoView(std::int32_t first, std::int32_t row, std::int32_t shown);

// The width of a menu panel holding the items.
float menuWidth(View& view, const std::vector<Item>& items);
// Paints one menu panel showing count rows from first; the main panel reports its hovered row
// (-1: none). A press on a row without a submenu queues its action and sets close.
void paintMenu(View& view, std::int32_t& hovered, bool& close, ryx::Box panel, const std::vector<Item>& items,
               std::int32_t first, std::int32_t count, bool main);

// Where a field dialog lies: its box and the height its message lines add.
struct DialogGeometry {
    float x = 0, y = 0, width = 0, height = 0;
    float extra = 0;
};

// Paints text field 0 or 1 of the open field dialog; a press on it focuses it.
void paintDialogField(View& view, const DialogGeometry& geometry, std::int32_t index, const std::string& label,
                      const std::string& value);
void paintFieldDialog(View& view);
void paintChoiceDialog(View& view);

// The next enabled choice from the one given, walking forward (step 1) or backward (step -1)
// and wrapping around; the one given when no choice is enabled.
std::int32_t stepChoice(const std::vector<Dialog::Choice>& choices, std::int32_t from, std::int32_t step);

// Black-blue at alpha 162, red in the low byte.
inline constexpr std::uint32_t kBackdrop = 0xA20A0300;

}  // namespace hub
