// The keys of open overlays: the menu's wheel, arrows, Right and Enter, the field dialog's Tab,
// typing and Enter, and the choice dialog's walk over its enabled choices.
#include <GLFW/glfw3.h>

#include <stdexcept>

#include "tests/gui/overlay_fixture.h"

namespace hub::testing {
namespace {

// The steps run on one open menu, so each starts at the row the last one left. The top row ranges
// from 0 to 18, since 30 rows less the 12 shown leaves 18.
TEST_F(OverlayTest, TheWheelMovesTheMenuOneRowAFrameWithinItsRows) {
    view->height = 500;  // 12 of the 30 rows fit
    view->openMenu({100, 20, 40, 30}, rows(30), 0);
    // The menu is drawn once with the pointer over its panel before the wheel turns, because where
    // the pointer rests decides which panel scrolls.
    paint(150, 100);
    struct Step {
        double notches;
        int frames;
        int first;
    } steps[] = {{-3, 1, 1}, {-1, 1, 2}, {2, 1, 1}, {1, 3, 0}, {-1, 25, 18}};
    // The size of a turn does not count, only its direction: -3 notches in one frame go from row 0
    // to row 1. Three frames of +1 from row 1 stop at 0, and 25 frames of -1 from 0 stop at 18.
    for (const Step& step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            input->wheel(step.notches);
            input->frame();
        }
        paint(150, 100);
        EXPECT_EQ(view->menuFirst, step.first) << step.notches << " x" << step.frames;
        // This must be an ASSERT, because front() on an empty vector in the next check is
        // undefined.
        ASSERT_EQ(drawn.size(), 12u);
        EXPECT_EQ(drawn.front().text, "Item " + std::to_string(step.first));
    }
    // The wheel clears a keyboard selection rather than following it.
    view->menuSelection = 25;
    input->wheel(1);
    input->frame();
    EXPECT_EQ(view->menuSelection, -1);
    EXPECT_EQ(view->menuFirst, 17);
    // The menu takes the wheel for itself, so the view's own scroll stays at 0.
    EXPECT_EQ(view->scroll, 0);
}

// Both panels have 30 rows and can scroll, so the pointer alone decides which one moves. Over the
// main panel its top row becomes 1 and the submenu closes; over the submenu only submenuFirst
// moves.
TEST_F(OverlayTest, TheWheelOverTheMainPanelClosesASubmenuOfAMenuThatScrolls) {
    view->height = 500;
    std::vector<Item> items = rows(30);
    items[0].children = rows(30);
    struct Case {
        const char* name;
        // 188 is the main panel's width of 184 plus the gap of 4, so 150 + 188 lies as far into
        // the submenu as 150 does into the main panel.
        float x;  // over the main panel or the submenu
        int submenu, first, submenuFirst;
    } cases[] = {
        {"over the main panel", 150, -1, 1, 0},
        {"over the submenu", 150 + 188, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // items is copied rather than moved since both cases use it. Reopening also puts the list
        // back at its top: the first case ends at row 1 and the second expects 0.
        view->openMenu({100, 20, 40, 30}, items, 0);
        view->submenu = 0;
        paint(c.x, 100);
        input->wheel(-1);
        input->frame();
        EXPECT_EQ(view->submenu, c.submenu);
        EXPECT_EQ(view->menuFirst, c.first);
        EXPECT_EQ(view->submenuFirst, c.submenuFirst);
        EXPECT_EQ(view->menuSelection, -1);
    }
}

// While a submenu is open, the selection counts that submenu's rows. Right or Enter on row 1
// therefore gives selection 0 with submenu 1, and Left or Escape gives back selection 1 with
// submenu -1. Escape closes just the submenu here and the menu stays open.
TEST_F(OverlayTest, MenuKeysSelectWrapOpenSubmenusAndRunTheChosenRow) {
    std::vector<Item> items{row("Open"), row("Engine", {row("6.1"), row("6.2")}), row("Inert"), row("Remove")};
    items[2].action = nullptr;
    view->openMenu({100, 100, 40, 30}, std::move(items), 0);
    struct Step {
        int key;
        int selection, submenu;
        bool open;
        std::vector<std::string> ran;
    } steps[] = {
        {GLFW_KEY_DOWN, 0, -1, true, {}},   {GLFW_KEY_UP, 3, -1, true, {}},      {GLFW_KEY_DOWN, 0, -1, true, {}},
        {GLFW_KEY_RIGHT, 0, -1, true, {}},  // a plain row opens nothing
        {GLFW_KEY_DOWN, 1, -1, true, {}},   {GLFW_KEY_RIGHT, 0, 1, true, {}},    {GLFW_KEY_DOWN, 1, 1, true, {}},
        {GLFW_KEY_DOWN, 0, 1, true, {}},    {GLFW_KEY_LEFT, 1, -1, true, {}},    {GLFW_KEY_ENTER, 0, 1, true, {}},
        {GLFW_KEY_ESCAPE, 1, -1, true, {}}, {GLFW_KEY_DOWN, 2, -1, true, {}},
        {GLFW_KEY_ENTER, 2, -1, true, {}},  // a row without an action ignores Enter
        {GLFW_KEY_DOWN, 3, -1, true, {}},   {GLFW_KEY_KP_ENTER, 3, -1, false, {"Remove"}},
    };
    for (const Step& step : steps) {
        press(step.key);
        // The pointer at (1, 1) is outside the panels, so hovering cannot disturb the keyboard
        // selection.
        paint(1, 1);
        SCOPED_TRACE(::testing::Message() << "key " << step.key << " to selection " << step.selection);
        EXPECT_EQ(!view->menu.empty(), step.open);
        // The last step closes the menu, so its selection and submenu go unchecked, and the log is
        // compared after the loop instead.
        if (!step.open) continue;
        EXPECT_EQ(view->menuSelection, step.selection);
        EXPECT_EQ(view->submenu, step.submenu);
        EXPECT_EQ(log, step.ran);
    }
    EXPECT_EQ(log, std::vector<std::string>{"Remove"});

    // A submenu row runs from the keyboard too.
    log.clear();
    view->openMenu({100, 100, 40, 30}, {row("Engine", {row("6.1"), row("6.2")})}, 0);
    // Down selects Engine, Enter opens its submenu on "6.1", Down moves to "6.2" and the second
    // Enter runs it.
    for (const int key : {GLFW_KEY_DOWN, GLFW_KEY_ENTER, GLFW_KEY_DOWN, GLFW_KEY_ENTER}) press(key);
    EXPECT_TRUE(view->menu.empty());
    EXPECT_EQ(log, std::vector<std::string>{"6.2"});
}

// Up takes the row at first + 12 - 1, as 12 rows fit: 11 from the top and 16 when row 5 is the
// first shown.
TEST_F(OverlayTest, WithoutASelectionDownTakesTheFirstShownRowAndUpTheLast) {
    view->height = 500;
    struct Case {
        int key;
        int first;
        int selection;
    } cases[] = {{GLFW_KEY_DOWN, 0, 0}, {GLFW_KEY_UP, 0, 11}, {GLFW_KEY_DOWN, 5, 5}, {GLFW_KEY_UP, 5, 16}};
    for (const Case& c : cases) {
        view->openMenu({100, 20, 40, 30}, rows(30), 0);
        // Set after openMenu, which starts the list at its top and would undo an earlier value.
        view->menuFirst = c.first;
        press(c.key);
        EXPECT_EQ(view->menuSelection, c.selection) << c.key << " from " << c.first;
    }
    // Moving past the last shown row scrolls it into view.
    view->openMenu({100, 20, 40, 30}, rows(30), 0);
    // The first press selects row 0, so 14 presses reach row 13. Showing it as the last of 12 rows
    // makes 13 - 11 = 2 the first.
    for (int i = 0; i < 14; ++i) press(GLFW_KEY_DOWN);
    paint(1, 1);
    EXPECT_EQ(view->menuSelection, 13);
    EXPECT_EQ(view->menuFirst, 2);
    // Up from the first row wraps to the last, which scrolls to the end.
    view->openMenu({100, 20, 40, 30}, rows(30), 0);
    // Down comes first to select row 0; without a selection, Up would take row 11, the last one
    // shown, and not wrap.
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_UP);
    paint(1, 1);
    EXPECT_EQ(view->menuSelection, 29);
    EXPECT_EQ(view->menuFirst, 18);
}

// The dialog keeps the typed text as it is and trims it on the way to onConfirm: value1 stays "
// Rocket " while the callback receives "Rocket".
TEST_F(OverlayTest, FieldDialogKeysToggleFieldsEditAndConfirmTrimmedValues) {
    struct Case {
        const char* name;
        bool second;
        std::u32string typed;
        std::vector<int> keys;  // before typing
        std::string value1, value2;
        std::int32_t focus;
        std::vector<std::string> confirmed;
    } cases[] = {
        {"typing replaces the selected first value", true, U"  Rocket ", {}, "  Rocket ", "/srv/games", 0,
         {"Rocket", "/srv/games"}},
        {"Tab selects the second value for typing", true, U"/tmp/x", {GLFW_KEY_TAB}, "Alpha", "/tmp/x", 1,
         {"Alpha", "/tmp/x"}},
        {"Tab twice comes back to the first", true, U"B", {GLFW_KEY_TAB, GLFW_KEY_TAB}, "B", "/srv/games", 0,
         {"B", "/srv/games"}},
        {"with one field Tab does nothing", false, U"C", {GLFW_KEY_TAB}, "C", "/srv/games", 0, {"C", "/srv/games"}},
        {"only spaces arrive empty", true, U"   ", {}, "   ", "/srv/games", 0, {"", "/srv/games"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> confirmed;
        Dialog dialog;
        dialog.title = "New project";
        dialog.confirm = "Create";
        dialog.label1 = "Name";
        dialog.value1 = "Alpha";
        // An empty label2 makes a dialog of one field. Tab then leaves the focus at 0, yet
        // onConfirm still receives value2.
        if (c.second) dialog.label2 = "Folder";
        dialog.value2 = "/srv/games";
        dialog.selectAll = true;
        // The callback holds a reference to confirmed, which is declared before the dialog in the
        // same pass and is still alive when Enter runs it.
        dialog.onConfirm = [&](std::string a, std::string b) { confirmed = {a, b}; };
        view->dialog = std::move(dialog);
        for (const int key : c.keys) press(key);
        // Tab keeps the whole value selected, and this is why typing after it replaces
        // "/srv/games" instead of adding to it. Typing then clears selectAll.
        EXPECT_TRUE(view->dialog->selectAll);
        input->type(c.typed);
        input->frame();
        ASSERT_TRUE(view->dialog.has_value());
        EXPECT_EQ(view->dialog->value1, c.value1);
        EXPECT_EQ(view->dialog->value2, c.value2);
        EXPECT_EQ(view->dialog->focus, c.focus);
        EXPECT_FALSE(view->dialog->selectAll);
        press(GLFW_KEY_ENTER);
        EXPECT_FALSE(view->dialog.has_value());
        EXPECT_EQ(confirmed, c.confirmed);
    }
}

// The exception must not escape the key press. Its what() text becomes the status, marked as an
// error, and the dialog does not come back.
TEST_F(OverlayTest, AFailingConfirmLeavesTheDialogClosedAndShowsItsMessage) {
    Dialog dialog;
    dialog.label1 = "Name";
    dialog.onConfirm = [](std::string, std::string) { throw std::invalid_argument("Project name is empty."); };
    view->dialog = std::move(dialog);
    press(GLFW_KEY_KP_ENTER);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_EQ(view->status, "Project name is empty.");
    EXPECT_TRUE(view->statusError);
}

// From choice 1 of {off, on, off, on}, Down passes 2 and lands on 3, and Up passes 0 and wraps to
// 3. With no choice enabled the walk must still end, leaving the focus where it was; a walk that
// waited for an enabled choice would never return.
TEST_F(OverlayTest, TheChoiceWalkSkipsDisabledChoicesWrapsAndEndsWhenNoneIsEnabled) {
    struct Case {
        const char* name;
        std::vector<bool> enabled;
        std::int32_t focus;
        int key;
        std::int32_t next;
    } cases[] = {
        {"down skips a disabled choice", {false, true, false, true}, 1, GLFW_KEY_DOWN, 3},
        {"down wraps past a disabled first choice", {false, true, false, true}, 3, GLFW_KEY_DOWN, 1},
        {"tab walks down", {false, true, false, true}, 1, GLFW_KEY_TAB, 3},
        {"up wraps", {false, true, false, true}, 1, GLFW_KEY_UP, 3},
        {"up from a disabled choice", {false, true, false, true}, 0, GLFW_KEY_UP, 3},
        {"a lone enabled choice stays", {false, true, false}, 1, GLFW_KEY_DOWN, 1},
        {"down with no enabled choice", {false, false, false}, 0, GLFW_KEY_DOWN, 0},
        {"up with no enabled choice", {false, false}, 1, GLFW_KEY_UP, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dialog;
        dialog.title = "Choose the engine";
        for (std::size_t i = 0; i < c.enabled.size(); ++i) dialog.choices.push_back(choice("Engine " + std::to_string(i), c.enabled[i]));
        dialog.focus = c.focus;
        view->dialog = std::move(dialog);
        press(c.key);
        ASSERT_TRUE(view->dialog.has_value());
        EXPECT_EQ(view->dialog->focus, c.next);
    }
}

// Enter on the disabled first choice neither runs it nor closes the dialog, so the same dialog can
// take the Down that moves to "6.2".
TEST_F(OverlayTest, EnterRunsTheSelectedChoiceOnlyWhenItIsEnabled) {
    Dialog dialog;
    dialog.title = "Choose the engine";
    dialog.choices = {choice("6.1", false), choice("6.2", true)};
    view->dialog = std::move(dialog);
    press(GLFW_KEY_ENTER);
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_TRUE(log.empty());
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_KP_ENTER);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_EQ(log, std::vector<std::string>{"6.2"});
}

}  // namespace
}  // namespace hub::testing
