// Popup menus: panel width, rows shown, placement beside the anchor, upward opening, the
// submenu's side and the hover delay, and presses on rows or outside the panels.
#include <GLFW/glfw3.h>

#include "tests/gui/overlay_fixture.h"

namespace hub::testing {
namespace {

// The first text drawn with this value.
const drevo::DrawnText* drawnText(const std::vector<drevo::DrawnText>& drawn, const std::string& value) {
    // The result points into the vector passed in, so it must be used before the next frame is
    // recorded there.
    for (const drevo::DrawnText& text : drawn) {
        if (text.text == value) return &text;
    }
    // Null is an ordinary answer: the hover test uses it to tell that a submenu is not drawn.
    return nullptr;
}

// Panel heights are 36 a row plus 12, so 3 rows give 120 and 12 rows 444. Panels stand 5 from the
// anchor and keep 10 from the window's edges. Below the anchor at y 100, 100 + 30 + 5 = 135; above
// the one at 700, 700 - 5 - 120 = 575; pushed up in the 738-unit window, 738 - 10 - 660 = 68.
TEST_F(OverlayTest, MenusAreSizedAndPlacedBesideTheirAnchorInsideTheWindow) {
    const std::string longLabel = "Open the project in the default engine and close the hub";
    const float longWidth = measure(longLabel, 14) + 68;
    struct Case {
        const char* name;
        float width, height;
        int count;
        bool submenus;
        std::string label;
        ryx::Box anchor;
        // 0 lines up the left edges and 2 the right ones: for the anchor at 600 of width 80, 600 +
        // 80 - 184 = 496.
        int placement;
        ryx::Box box;
        int shown;
    } cases[] = {
        {"thirty rows in a 500-unit window", 1160, 500, 30, false, "", {100, 20, 40, 30}, 0, {100, 46, 184, 444}, 12},
        {"opens above an anchor near the bottom", 1160, 738, 3, false, "", {600, 700, 80, 30}, 2, {496, 575, 184, 120}, 3},
        {"pushed up when it fits neither below nor above", 1160, 738, 18, false, "", {600, 600, 80, 30}, 2,
         {496, 68, 184, 660}, 18},
        {"left edges aligned, kept off the right edge", 1160, 738, 3, false, "", {1100, 100, 40, 30}, 0,
         {966, 135, 184, 120}, 3},
        {"right edges aligned, kept off the left edge", 1160, 738, 3, false, "", {0, 100, 40, 30}, 2, {10, 135, 184, 120}, 3},
        {"as wide as its longest label", 1160, 738, 3, false, longLabel, {100, 100, 40, 30}, 0,
         {100, 135, longWidth, 120}, 3},
        {"at most the window width less 20", 150, 738, 3, false, "", {10, 100, 40, 30}, 0, {10, 135, 130, 120}, 3},
        {"submenus halve a narrow window", 300, 738, 3, true, "", {20, 100, 40, 30}, 0, {20, 135, 138, 120}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->width = c.width;
        view->height = c.height;
        std::vector<Item> items = rows(c.count);
        // Row 1 gets the long label, so row 0 still reads "Item 0" for the check below.
        if (!c.label.empty()) items[1].label = c.label;
        // Room is kept for two panels and the gap between them: (300 - 20 - 4) / 2 = 138.
        if (c.submenus) items[1].children = rows(2);
        view->openMenu(c.anchor, std::move(items), c.placement);
        paint(1, 1);
        EXPECT_FLOAT_EQ(view->menuBox.x, c.box.x);
        EXPECT_FLOAT_EQ(view->menuBox.y, c.box.y);
        EXPECT_FLOAT_EQ(view->menuBox.width, c.box.width);
        EXPECT_FLOAT_EQ(view->menuBox.height, c.box.height);
        EXPECT_EQ(drawn.size(), static_cast<std::size_t>(c.shown));
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front().text, "Item 0");
        EXPECT_FLOAT_EQ(drawn.front().box.x, c.box.x + 47);
    }
}

// At 20 the submenu spans 208 to 392 and fits the width of 600. At 396 it would start at 584 and
// run past the edge, so it goes to the left, at 396 - 184 - 4 = 208.
TEST_F(OverlayTest, ASubmenuOpensBesideItsParentRowOnTheSideWithRoom) {
    view->width = 600;
    struct Case {
        const char* name;
        ryx::Box anchor;
        int placement;
        float menuX, submenuX;
    } cases[] = {
        {"room on the right", {20, 50, 40, 30}, 0, 20, 20 + 184 + 4},
        {"no room on the right", {540, 50, 40, 30}, 2, 396, 396 - 184 - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->openMenu(c.anchor, {row("Open"), row("Engine", {row("6.1"), row("6.2")})}, c.placement);
        // Setting the submenu directly shows its placement without the hover delay.
        view->submenu = 1;
        paint(1, 1);
        const drevo::DrawnText* parent = drawnText(drawn, "Engine");
        const drevo::DrawnText* child = drawnText(drawn, "6.1");
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_FLOAT_EQ(parent->box.x, c.menuX + 47);
        EXPECT_FLOAT_EQ(child->box.x, c.submenuX + 47);
        // The submenu's first row is level with its parent row.
        EXPECT_FLOAT_EQ(child->box.y, parent->box.y);
    }
}

TEST_F(OverlayTest, RestingOnARowForAFifthOfASecondOpensOrClosesItsSubmenu) {
    view->openMenu({100, 100, 40, 30}, {row("Open"), row("Engine", {row("6.1")}), row("Remove")}, 0);
    const float x = 150;
    // The centre of a row: the panel's top at 135, 6 of padding and half of a 36-unit row make
    // 159.
    const auto rowY = [](int i) { return 159.0f + 36.0f * static_cast<float>(i); };
    struct Step {
        double time;
        int row;
        int submenu;
    } steps[] = {
        {20.0, 1, -1}, {20.1, 1, -1}, {20.25, 1, 1},   // resting on the parent row opens it
        {20.3, 0, 1},  {20.4, 0, 1},  {20.55, 0, -1},  // resting on a plain row closes it
        {20.6, 1, -1}, {20.7, 2, -1}, {20.8, 1, -1},   // passing over it opens nothing
        {21.0, 1, 1},
    };
    for (const Step& step : steps) {
        // Setting GLFW's clock replaces real waiting. The clock runs on from the value set, so the
        // steps leave some room around the delay and their times only rise.
        glfwSetTime(step.time);
        paint(x, rowY(step.row));
        EXPECT_EQ(view->submenu, step.submenu) << step.time;
        EXPECT_EQ(drawnText(drawn, "6.1") != nullptr, step.submenu == 1) << step.time;
    }
    // With a keyboard selection hovering opens nothing.
    view->openMenu({100, 100, 40, 30}, {row("Open"), row("Engine", {row("6.1")})}, 0);
    // The pointer then rests on the Engine row for a whole second, far beyond the delay, and the
    // submenu still stays closed.
    view->menuSelection = 0;
    glfwSetTime(30);
    paint(x, rowY(1));
    glfwSetTime(31);
    paint(x, rowY(1));
    EXPECT_EQ(view->submenu, -1);
}

// A press closes the menu at once but leaves the row's action pending, so the log stays empty
// until runPending. A row without an action closes the menu too, unlike Enter on such a row, which
// is ignored.
TEST_F(OverlayTest, PressesChooseRowsOpenSubmenusAndOutsideTheMenuCloseIt) {
    const auto rowY = [](int i) { return 159.0f + 36.0f * static_cast<float>(i); };
    struct Case {
        const char* name;
        float x, y;
        bool open;
        int submenu;
        std::vector<std::string> ran;
    } cases[] = {
        {"a plain row", 150, rowY(0), false, -1, {"Open"}},
        {"a row with a submenu", 150, rowY(1), true, 1, {}},
        {"a row without an action", 150, rowY(2), false, -1, {}},
        {"outside the menu", 600, 600, false, -1, {}},
        {"a submenu row", 150 + 188, rowY(1), false, -1, {"6.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::vector<Item> items{row("Open"), row("Engine", {row("6.1")}), row("Inert")};
        items[2].action = nullptr;
        view->openMenu({100, 100, 40, 30}, std::move(items), 0);
        // The main panel ends at 100 + 184 = 284. Points beyond it need the submenu open: one case
        // presses its first row, level with the parent row, and the press at 600 must close both
        // panels.
        if (c.x > 284) view->submenu = 1;
        // A frame with the button up comes first, so the next one is a fresh press at that point.
        paint(c.x, c.y);
        paint(c.x, c.y, true);
        EXPECT_EQ(!view->menu.empty(), c.open);
        // The submenu is compared only while the menu is open, as its value after closing is not
        // part of the test.
        if (!view->menu.empty()) {
            EXPECT_EQ(view->submenu, c.submenu);
        }
        EXPECT_TRUE(log.empty());
        view->runPending();
        EXPECT_EQ(log, c.ran);
        // Releases the button, so that the next case does not start with it held down.
        paint(c.x, c.y);
    }
}

// With both set, only the menu's text is drawn. The dialog is kept meanwhile and appears in the
// next frame after the menu is emptied.
TEST_F(OverlayTest, TheDialogWaitsUnderAnOpenMenu) {
    view->dialog = Dialog{};
    view->dialog->title = "Rename project";
    view->openMenu({100, 100, 40, 30}, {row("Open")}, 0);
    paint(1, 1);
    EXPECT_EQ(texts(), std::vector<std::string>{"Open"});
    view->menu.clear();
    paint(1, 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Rename project", "Cancel"}));
}

}  // namespace
}  // namespace hub::testing
