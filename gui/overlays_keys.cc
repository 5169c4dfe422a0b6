/*
 * Turns key presses and the scroll wheel into actions on the open overlay. A dialog goes before a
 * menu, and the entry point returns true while either is open, even if no key did anything. The
 * handlers change state kept in the View, such as focus, selection and first rows, and set its
 * dirty flag. An overlay is closed before its callback runs.
 */
#include <GLFW/glfw3.h>

#include "gui/overlays.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

bool enterPressed(const korvel::Window& window) {
    return window.keyPressed(GLFW_KEY_ENTER) || window.keyPressed(GLFW_KEY_KP_ENTER);
}

void fieldDialogKeys(View& view) {
    Dialog& dialog = *view.dialog;
    const bool second = !dialog.label2.empty();
    if (second && view.window->keyPressed(GLFW_KEY_TAB)) {
        dialog.focus = 1 - dialog.focus;
        dialog.selectAll = true;
        view.dirty = true;
    }
    // Focus counts only while there is a second field, so a one-field dialog edits value1 whatever
    // focus holds.
    if (!dialog.label1.empty()) view.editText(second && dialog.focus == 1 ? dialog.value2 : dialog.value1, dialog.selectAll);
    if (enterPressed(*view.window)) {
        // The dialog is moved out and reset before the callback, since resetting afterwards would
        // destroy a dialog that the callback had just opened.
        const Dialog copy = std::move(dialog);
        view.dialog.reset();
        view.dirty = true;
        if (copy.onConfirm) copy.onConfirm(trimWhitespace(copy.value1), trimWhitespace(copy.value2));
    }
}

void choiceDialogKeys(View& view) {
    Dialog& dialog = *view.dialog;
    const korvel::Window& window = *view.window;
    if (window.keyPressedOrRepeated(GLFW_KEY_UP)) {
        dialog.focus = stepChoice(dialog.choices, dialog.focus, -1);
        view.dirty = true;
    }
    if (window.keyPressedOrRepeated(GLFW_KEY_DOWN) || window.keyPressed(GLFW_KEY_TAB)) {
        dialog.focus = stepChoice(dialog.choices, dialog.focus, 1);
        view.dirty = true;
    }
    const bool inRange = dialog.focus >= 0 && dialog.focus < static_cast<std::int32_t>(dialog.choices.size());
    if (enterPressed(window) && inRange && dialog.choices[static_cast<std::size_t>(dialog.focus)].action) {
        const std::function<void()> action = dialog.choices[static_cast<std::size_t>(dialog.focus)].action;
        view.dialog.reset();
        view.dirty = true;
        action();
    }
}

void menuKeys(View& view) {
    const korvel::Window& window = *view.window;
    const float wheel = window.lastInput().scroll;
    // Over a main list too long to show in full, the wheel closes the submenu first, so that the
    // code below scrolls the main list.
    if (wheel != 0 && view.submenu >= 0 && contains(view.menuBox, view.pointerX, view.pointerY) &&
        menuRowsShown(view.height, view.menu.size()) < static_cast<std::int32_t>(view.menu.size())) {
        view.menuSelection = view.submenu;
        view.submenu = -1;
    }
    const bool inSubmenu = view.submenu >= 0 && view.submenu < static_cast<std::int32_t>(view.menu.size()) &&
                           !view.menu[static_cast<std::size_t>(view.submenu)].children.empty();
    const std::vector<Item>& rows = inSubmenu ? view.menu[static_cast<std::size_t>(view.submenu)].children : view.menu;
    std::int32_t& first = inSubmenu ? view.submenuFirst : view.menuFirst;
    const std::int32_t count = static_cast<std::int32_t>(rows.size());
    const std::int32_t shown = menuRowsShown(view.height, rows.size());
    // One selection serves both levels: it indexes the submenu's rows while one is open, otherwise
    // the main rows.
    std::int32_t& selection = view.menuSelection;
    if (wheel != 0) {
        first = clampFirstRow(first + (wheel > 0 ? -1 : 1), rows.size(), shown);
        selection = -1;
        view.dirty = true;
    }
    const bool down = window.keyPressedOrRepeated(GLFW_KEY_DOWN);
    const bool up = window.keyPressedOrRepeated(GLFW_KEY_UP);
    if (count > 0 && (down || up)) {
        const std::int32_t top = clampFirstRow(first, rows.size(), shown);
        if (selection < 0 || selection >= count) {
            // With nothing selected, Down starts at the first visible row and Up at the last: top
            // 3 with 5 rows shown gives 3 or 7.
            selection = down ? top : top + shown - 1;
        } else {
            // Adding count - 1 steps back without going negative: with 5 rows, Up from 0 gives (0
            // + 4) % 5 = 4.
            selection = (selection + (down ? 1 : count - 1)) % count;
        }
        view.dirty = true;
    }
    if (selection < 0 || selection >= count) return;
    const Item& item = rows[static_cast<std::size_t>(selection)];
    if (!inSubmenu && !item.children.empty() && (enterPressed(window) || window.keyPressed(GLFW_KEY_RIGHT))) {
        view.submenu = selection;
        view.submenuFirst = 0;
        selection = 0;
        view.dirty = true;
    } else if (item.children.empty() && item.action && enterPressed(window)) {
        // Copied because clearing the menu destroys the item that owns the function.
        const std::function<void()> action = item.action;
        view.menu.clear();
        view.submenu = -1;
        view.dirty = true;
        action();
    }
}

}  // namespace

std::int32_t stepChoice(const std::vector<Dialog::Choice>& choices, std::int32_t from, std::int32_t step) {
    const std::int32_t count = static_cast<std::int32_t>(choices.size());
    std::int32_t at = from;
    // At most one lap: with no enabled choice the selection stays where it was.
    for (std::int32_t tried = 0; tried < count; ++tried) {
        // A C++ remainder keeps the sign, hence the added count: from 0 with step -1 and 4
        // choices, -1 becomes 3.
        at = ((at + step) % count + count) % count;
        if (choices[static_cast<std::size_t>(at)].action) return at;
    }
    return from;
}

bool View::overlayKeys() {
    if (dialog) {
        if (dialog->choices.empty()) {
            fieldDialogKeys(*this);
        } else {
            choiceDialogKeys(*this);
        }
        return true;
    }
    if (menu.empty()) return false;
    menuKeys(*this);
    return true;
}

}  // namespace hub
