// What presses on the Projects page do: the header and toolbar menus, the view choice stored in
// hub.json, the search field's focus, an entry's favourite star and link button, and the
// right-click that opens an entry's menu only while nothing covers the page.
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "tests/gui/projects_fixture.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

using Labels = std::vector<std::string>;

// Centres of the controls in a 1160-unit window: the page runs from 224 to 1128.
constexpr float kOpenX = 935, kNewX = 1063, kHeaderY = 38, kToolbarY = 104;
constexpr float kLocationX = 824, kFavouritesX = 892, kSortX = 980, kGridX = 1073, kListX = 1109;
constexpr float kFieldX = 374, kClearX = 508;
// The first grid tile's favourite and options buttons, and a point on its cover.
constexpr float kStarX = 463.67f, kMoreX = 497.67f, kButtonsY = 318, kCoverX = 300, kCoverY = 200;

// Compares the labels of the menu that a press opens; an empty list means that the press opens
// none.
TEST_F(ProjectsTest, HeaderAndToolbarButtonsOpenTheirMenus) {
    // Signed out, "New" asks for the new folder at once: the picker is cancelled.
    const korvel::testing::FakeZenity zenity(root / "zenity");
    // Exit status 1 without output is how zenity reports a cancel. One answer is enough, as a
    // single case reaches the picker.
    zenity.answers({{1, ""}});
    view->projects = {local("Plain")};
    const struct {
        float x, y;
        bool signedIn;
        Labels labels;
    } cases[] = {
        {kOpenX, kHeaderY, false, {"Open project…", "Open link…", "Add to Hub…"}},
        {kNewX, kHeaderY, true, {"Local project…", "Cloud project…"}},
        {kNewX, kHeaderY, false, {}},
        {kLocationX, kToolbarY, false, {"All projects", "Local", "Cloud"}},
        {kSortX, kToolbarY, false, {"Last modified", "Name"}},
    };
    for (const auto& c : cases) {
        // A menu left open by the last case would cover the page and keep it from taking the
        // press.
        view->menu.clear();
        view->profile.email = c.signedIn ? "me@example.test" : "";
        click(c.x, c.y);
        EXPECT_EQ(menuLabels(), c.labels) << c.x;
        if (!view->menu.empty()) {
            EXPECT_EQ(view->menuPlacement, 2) << c.x;
        }
    }
}

TEST_F(ProjectsTest, FilterAndViewChoicesApplyAndTheViewIsStored) {
    view->projects = {local("Plain"), cloudOnly("Remote", "owner", 1)};
    view->scroll = 50;
    click(kLocationX, kToolbarY);
    ASSERT_EQ(view->menu.size(), 3u);
    EXPECT_EQ(view->menu[0].icon, Icon::Check);
    EXPECT_EQ(view->menu[2].icon, Icon::None);
    // Runs the row's action without a press, so the menu stays until it is cleared by hand below.
    // Choosing a location also takes the scroll from 50 back to the top.
    view->menu[2].action();
    EXPECT_EQ(view->location, 2);
    EXPECT_EQ(view->scroll, 0);
    view->menu.clear();
    // The texts are those of the last frame drawn, so the filter shows after another one.
    frame(5, 5, false);
    EXPECT_TRUE(find("Cloud"));
    EXPECT_FALSE(find("Plain"));
    EXPECT_TRUE(find("Remote"));

    click(kSortX, kToolbarY);
    ASSERT_EQ(menuLabels(), (Labels{"Last modified", "Name"}));
    EXPECT_EQ(view->menu[0].icon, Icon::Check);
    // The row not in force has the File icon here, while the location menu leaves its other rows
    // without one.
    EXPECT_EQ(view->menu[1].icon, Icon::File);
    view->menu[1].action();
    view->menu.clear();
    EXPECT_TRUE(view->sortByName);
    EXPECT_TRUE(hub->projectView().sortByName);
    // A stored choice must carry the other one over: sorting keeps the grid here, and the switch
    // to rows below keeps the sort order.
    EXPECT_TRUE(hub->projectView().grid);

    click(kListX, kToolbarY);
    EXPECT_FALSE(view->grid);
    EXPECT_FALSE(hub->projectView().grid);
    EXPECT_TRUE(hub->projectView().sortByName);
    click(kGridX, kToolbarY);
    EXPECT_TRUE(view->grid);
    EXPECT_TRUE(hub->projectView().grid);

    click(kFavouritesX, kToolbarY);
    EXPECT_TRUE(view->favoritesOnly);
    // The location is still Cloud and Remote is no favourite, so nothing is left to show.
    EXPECT_TRUE(find("No matching projects"));
}

// A press on the field focuses it and marks its text as selected; clearing keeps the focus but
// drops the selection.
TEST_F(ProjectsTest, TheSearchFieldTakesTheKeyboardAndClearingKeepsIt) {
    view->projects = {local("Plain")};
    click(kFieldX, kToolbarY);
    EXPECT_TRUE(view->searchFocused);
    EXPECT_TRUE(view->searchSelectAll);
    view->search = "pla";
    click(kClearX, kToolbarY);
    EXPECT_TRUE(view->search.empty());
    EXPECT_TRUE(view->searchFocused);
    EXPECT_FALSE(view->searchSelectAll);
    // The one tile ends at 514.67, so this press lands beside it.
    click(600, 600);
    EXPECT_FALSE(view->searchFocused);
}

// Tracks a project file on disk because the star is stored through the hub; the result is read
// from the view's list and from the hub's.
TEST_F(ProjectsTest, TheStarTogglesAFavouriteInHubJson) {
    const std::filesystem::path file = korvel::testing::writeProject(root / "orbit", "Orbit");
    hub->track(file, false);
    view->reload();
    ASSERT_EQ(view->projects.size(), 1u);
    frame(kStarX, kButtonsY, false);
    EXPECT_EQ(view->tooltip, "Add to favorites");
    click(kStarX, kButtonsY);
    ASSERT_EQ(view->projects.size(), 1u);
    EXPECT_TRUE(view->projects[0].favorite);
    EXPECT_TRUE(hub->projects().at(0).favorite);
    click(kStarX, kButtonsY);
    EXPECT_FALSE(view->projects[0].favorite);
}

// A cloud-only entry has the link button where a local one has its star, and the link ends in the
// entry's cloud id.
TEST_F(ProjectsTest, ACloudOnlyEntryCopiesItsLink) {
    view->projects = {cloudOnly("Remote", "owner", 1)};
    frame(kStarX, kButtonsY, false);
    EXPECT_EQ(view->tooltip, "Copy project link");
    click(kStarX, kButtonsY);
    EXPECT_EQ(view->status, "Copied to clipboard.");
    const char* clipboard = glfwGetClipboardString(window->glfwWindow());
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(std::string(clipboard), "korvel-project://cloud/id-Remote");
}

// The page does not act on such a press within the frame but leaves an action in view->pending, so
// a set pending shows that the press was taken. The tile answers the right button, the options
// button the left.
TEST_F(ProjectsTest, ARightClickQueuesTheMenuOnlyWhileThePageTakesInput) {
    view->projects = {local("Plain")};
    const struct {
        float x, y;
        bool menuOpen, right;
        bool queued;
    } cases[] = {
        {kCoverX, kCoverY, false, true, true},    // on the tile
        {kMoreX, kButtonsY, false, false, true},  // the options button
        {kCoverX, kCoverY, true, true, false},    // a menu covers the page
        {5, 300, false, true, false},             // beside every tile
    };
    for (const auto& c : cases) {
        view->menu.clear();
        frame(c.x, c.y, false);
        if (c.menuOpen) view->openMenu({900, 120, 10, 10}, {Item{"Row", [] {}, Icon::None, {}, false}}, 2);
        // Cleared last, so that what counts is queued by the press frame alone.
        view->pending = nullptr;
        frame(c.x, c.y, !c.right, 1160, 738, c.right);
        EXPECT_EQ(static_cast<bool>(view->pending), c.queued) << c.x << c.menuOpen;
        // Releases the buttons, so the next case starts with a fresh press.
        frame(c.x, c.y, false);
    }
}

}  // namespace
}  // namespace hub::testing
