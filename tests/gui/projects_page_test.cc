// The Projects page as drawn: grid columns by width, list rows, engine chips and dates, the
// Cloud badge's tooltip, the empty states and the engine offer, and the frame drawing only
// the entries on the page.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "gui/projects_page.h"
#include "tests/gui/projects_fixture.h"

namespace hub::testing {
namespace {

using Names = std::vector<std::string>;

// An installed engine marked ready, so that a project pinned to this version gets a plain chip
// instead of a "missing" one.
Runtime ready(const std::string& version) {
    Runtime runtime;
    runtime.version = version;
    runtime.ready = true;
    return runtime;
}

// Checks the layout arithmetic alone, with no frame drawn. The columns are the whole 264s in the
// width plus one gap, raised to two where there are fewer: 0 to 776 gives 792 / 264 = 3, one unit
// less gives 2, and 0 to 511 would give 1 but still gets 2.
TEST_F(ProjectsTest, TheGridHasAColumnPer264UnitsAndNeverFewerThanTwo) {
    const struct {
        float left, right;
        int columns;
    } cases[] = {{0, 400, 2}, {0, 511, 2}, {0, 776, 3}, {0, 775, 2}, {224, 1128, 3}, {234, 1558, 5}};
    for (const auto& c : cases) {
        const ProjectArea area = projectArea(c.left, c.right, true);
        // The last column has no gap on its right, so adding 16 makes the width split into equal
        // shares of tile plus gap. From 224 to 1128 that is 920 / 3 - 16 = 290.67 a tile, a cover
        // of 163.5 rounded to 164 and, with the 60 below it and the gap, a row pitch of 240.
        const float W = c.right - c.left + 16;
        EXPECT_EQ(area.columns, c.columns) << c.right;
        EXPECT_FLOAT_EQ(area.tileWidth, W / static_cast<float>(c.columns) - 16) << c.right;
        EXPECT_EQ(area.coverHeight, std::round(area.tileWidth * 9 / 16)) << c.right;
        EXPECT_EQ(area.tileHeight, area.coverHeight + 60);
        EXPECT_EQ(area.rowPitch, area.tileHeight + 16);
    }
    // The list is one column over the full width whose rows touch: the pitch equals the row
    // height.
    const ProjectArea list = projectArea(224, 1128, false);
    EXPECT_EQ(list.columns, 1);
    EXPECT_EQ(list.tileWidth, 904);
    EXPECT_EQ(list.tileHeight, 78);
    EXPECT_EQ(list.rowPitch, 78);
}

// Works out from projectArea where a name must stand and compares that with the drawn text, so
// painting and layout arithmetic cannot drift apart. Sorting by name keeps p0 to p6 in index
// order, which the row and column sums rely on.
TEST_F(ProjectsTest, GridTilesFillTheRowsOfTheWindowsWidth) {
    view->sortByName = true;
    for (int i = 0; i < 7; ++i) view->projects.push_back(local("p" + std::to_string(i)));
    const struct {
        int width;
        float left;
        int columns;
    } cases[] = {{800, 214, 2}, {1160, 224, 3}, {1600, 234, 5}};
    for (const auto& c : cases) {
        frame(5, 5, false, c.width, 738);
        // The page has the same margin on both sides, counted on the left from 192: at 1160 the
        // left edge 224 leaves 32, so the right edge is 1128.
        const ProjectArea area = projectArea(c.left, c.width - (c.left - 192), true);
        ASSERT_EQ(area.columns, c.columns);
        for (int i = 0; i < 7; ++i) {
            const std::optional<drevo::DrawnText> name = find("p" + std::to_string(i));
            const float x = c.left + static_cast<float>(i % c.columns) * (area.tileWidth + 16) + 2;
            const float top = 132 + static_cast<float>(i / c.columns) * area.rowPitch;
            const float y = top + area.coverHeight + 19 - 12;
            // A tile counts as drawn once its top is above the window's lower edge, even if its
            // name falls below: at 1160 the third row starts at 612 and its names at 783. At 800
            // the fourth row would start at 822, so p6 must be absent.
            if (top >= 738) {
                EXPECT_FALSE(name) << c.width << " p" << i;
                continue;
            }
            ASSERT_TRUE(name) << c.width << " p" << i;
            EXPECT_FLOAT_EQ(name->box.x, x) << c.width << " p" << i;
            EXPECT_FLOAT_EQ(name->box.y, y) << c.width << " p" << i;
        }
    }
}

// Covers both row layouts. At 1160 the chip and the date have columns of their own; at 800 both
// are measured from R - 264 and the date moves down to the folder's line.
TEST_F(ProjectsTest, ListRowsShowNameFolderChipAndDateOnTheirLines) {
    view->grid = false;
    view->sortByName = true;
    view->installs = {ready("1.2.0")};
    Project first = local("Alpha", 1700000000, false, "games/alpha");
    first.version = "1.2.0";
    view->projects = {first, local("Beta", 0)};
    const struct {
        int width;
        bool compact;
    } cases[] = {{1160, false}, {800, true}};
    for (const auto& c : cases) {
        frame(5, 5, false, c.width, 738);
        const float left = c.width == 1160 ? 224 : 214, right = static_cast<float>(c.width) - (left - 192);
        const float R = right;
        for (int row = 0; row < 2; ++row) {
            const float y = 132 + 78.0f * static_cast<float>(row);
            const std::optional<drevo::DrawnText> name = find(row == 0 ? "Alpha" : "Beta");
            ASSERT_TRUE(name) << c.width;
            EXPECT_EQ(name->box.x, left + 112) << c.width;
            EXPECT_EQ(name->box.y, y + 15) << c.width;
        }
        const std::optional<drevo::DrawnText> folder = find("/projects/games/alpha");
        ASSERT_TRUE(folder) << c.width;
        EXPECT_EQ(folder->box.y, 132 + 27 + 12) << c.width;
        const std::optional<drevo::DrawnText> chip = find("1.2.0");
        ASSERT_TRUE(chip) << c.width;
        // With R at 1128 the text starts at 764; in the compact layout, with R at 778, it starts
        // at 534.
        EXPECT_EQ(chip->box.x, (c.compact ? R - 264 : R - 384) + 20) << c.width;
        const std::optional<drevo::DrawnText> date = find("14 Nov 2023");
        ASSERT_TRUE(date) << c.width;
        EXPECT_EQ(date->box.x, c.compact ? R - 264 : R - 190) << c.width;
        // The wide row centres the date on its height, 39 being half of 78.
        EXPECT_EQ(date->box.y, c.compact ? 132 + 27 + 12 : 132 + 39 - 11) << c.width;
        // The undated row shows no date at all.
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                                [](const drevo::DrawnText& t) { return t.text.find("Nov") != std::string::npos; }),
                  1);
    }
}

// Puts one entry at a time through the chip's states. An installed pin, or the default for an
// unpinned project, shows a muted version; a pin without an install, no default and a vanished
// folder use the signal colour. Cloud-only entries show a revision, and the account's role in
// place of the date.
TEST_F(ProjectsTest, ChipsTellTheEngineStateAndDatesAreLocal) {
    view->installs = {ready("1.2.0"), ready("1.3.0")};
    const auto pinned = [](const std::string& name, const std::string& version) {
        Project project = local(name, 1700000000);
        project.version = version;
        return project;
    };
    Project gone = local("Gone", 1700000000);
    gone.exists = false;
    const struct {
        Project project;
        std::string defaultVersion;
        std::string chip;
        std::string date;
        bool signal;
    } cases[] = {
        {pinned("Pinned", "1.2.0"), "", "1.2.0", "14 Nov 2023", false},
        {pinned("Missing", "1.1.0"), "", "1.1.0 missing", "14 Nov 2023", true},
        {pinned("Unpinned", ""), "1.3.0", "1.3.0", "14 Nov 2023", false},
        {pinned("Unpinned", ""), "", "No engine", "14 Nov 2023", true},
        {gone, "", "Unavailable", "14 Nov 2023", true},
        {cloudOnly("Empty", "owner", 0), "", "No revisions", "Owner", false},
        {cloudOnly("Shared", "viewer", 5), "", "Published 5", "Viewer", false},
        {cloudOnly("Mine", "owner", 5), "", "Draft 5", "Owner", false},
        {cloudOnly("Team", "editor", 5), "", "Draft 5", "Editor", false},
    };
    for (const auto& c : cases) {
        view->projects = {c.project};
        // The view outlives a case, so the default is set in each round; otherwise 1.3.0 from the
        // third case would give the fourth an engine.
        view->defaultVersion = c.defaultVersion;
        frame(5, 5, false);
        const std::optional<drevo::DrawnText> chip = find(c.chip);
        ASSERT_TRUE(chip) << c.chip;
        EXPECT_EQ(chip->colour, c.signal ? view->signal : view->muted) << c.chip;
        EXPECT_TRUE(find(c.date)) << c.chip;
    }

    // Nine hours east of Greenwich it is the next day.
    ::setenv("TZ", "XST-9", 1);
    ::tzset();
    // A POSIX TZ string counts hours west as positive, so XST-9 is ahead of UTC. 1700000000 is
    // 22:13 UTC on 14 November, hence 07:13 on the 15th here.
    view->projects = {pinned("Pinned", "1.2.0")};
    frame(5, 5, false);
    EXPECT_TRUE(find("15 Nov 2023"));
    // False drops the year. Zero is formatted like any other time, as the epoch's day.
    EXPECT_EQ(projectDate(0, false), "1 Jan");
}

// The long version leaves less room beside it, so the date narrows from 102 to 60 units. Both
// forms stay aligned right: R - 104 + 102 and R - 62 + 60 end 2 units inside the tile.
TEST_F(ProjectsTest, AGridChipTooWideForItsDateDropsTheYear) {
    const ProjectArea area = projectArea(224, 1128, true);
    const float R = 224 + area.tileWidth;
    const struct {
        const char* version;
        const char* date;
        float x, width;
    } cases[] = {{"1.2.0", "14 Nov 2023", R - 104, 102}, {"1.2.0-preview.20240101", "14 Nov", R - 62, 60}};
    for (const auto& c : cases) {
        Project project = local("Wide", 1700000000);
        project.version = c.version;
        view->projects = {project};
        frame(5, 5, false);
        const std::optional<drevo::DrawnText> date = find(c.date);
        ASSERT_TRUE(date) << c.version;
        EXPECT_EQ(date->box.x, c.x) << c.version;
        EXPECT_EQ(date->box.width, c.width) << c.version;
    }
}

TEST_F(ProjectsTest, TheCloudBadgeTellsTheLinkAndANewerDraft) {
    Project linked = linkedCopy("Linked", "cloud-1");
    linked.revision = 4;
    // Both sides start at revision 4 under the same cloud id, so nothing newer is reported at
    // first.
    ownCloudProject("cloud-1", "Linked", 4);
    view->projects = {linked};
    // The badge at (x + 6, y + 6) of the first grid tile, 24 x 22.
    const float badgeX = 224 + 18, badgeY = 132 + 17;
    frame(badgeX, badgeY, false);
    EXPECT_EQ(view->tooltip, "Draft 4   ·   https://cloud.example.test");
    // Raises the revision the profile knows while the local copy stays at 4; that difference
    // brings the second tooltip line.
    view->profile.projects["cloud-1"].revision = 6;
    frame(badgeX, badgeY, false);
    EXPECT_EQ(view->tooltip, "Draft 4   ·   https://cloud.example.test\nDraft 6 available in Cloud");
    // Beside the badge the tile tells its folder.
    frame(badgeX + 60, badgeY, false);
    EXPECT_EQ(view->tooltip, "/projects/Linked");
    // A project without a link has no badge to point at.
    view->projects = {local("Plain")};
    frame(badgeX, badgeY, false);
    EXPECT_EQ(view->tooltip, "/projects/Plain");
}

// Guards the cost of a frame: texts and hit regions must follow the height of the window, not the
// length of the list.
TEST_F(ProjectsTest, AFrameDrawsOnlyTheEntriesOnThePage) {
    view->sortByName = true;
    for (int i = 0; i < 1000; ++i) {
        // Leading zeros make the order by name the order by number. Five characters and the
        // terminator fit in eight.
        char name[8];
        std::snprintf(name, sizeof name, "p%04d", i);
        view->projects.push_back(local(name));
    }
    const ProjectArea area = projectArea(224, 1128, true);
    ASSERT_EQ(area.rowPitch, 240);
    const auto names = [this] {
        Names shown;
        for (const drevo::DrawnText& text : drawn) {
            if (text.text.size() == 5 && text.text[0] == 'p') shown.push_back(text.text);
        }
        return shown;
    };
    frame(5, 5, false);
    // Rows start at 132, 372 and 612; the next, at 852, is below the window's 738, which leaves
    // three rows of three.
    EXPECT_EQ(names(), (Names{"p0000", "p0001", "p0002", "p0003", "p0004", "p0005", "p0006", "p0007", "p0008"}));
    const std::int32_t regions = view->hitId;
    // Rows 1 to 3 stand on the page; row 0 ends above it.
    view->scroll = 300;
    frame(5, 5, false);
    // Scrolled by 300, row 0 spans -168 to 56 and row 4 would start at 792; rows 1 to 3 start at
    // 72, 312 and 552.
    EXPECT_EQ(names(), (Names{"p0003", "p0004", "p0005", "p0006", "p0007", "p0008", "p0009", "p0010", "p0011"}));
    EXPECT_EQ(view->hitId, regions);
    EXPECT_LT(regions, 60);
    view->grid = false;
    // Row 500 now starts at 132 - 10 = 122. Row 499 ends right there, above the entries' top at
    // 132, and row 508 would start at 746.
    view->scroll = 78 * 500 + 10;
    frame(5, 5, false);
    const Names rows = names();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "p0500");
    EXPECT_EQ(rows.back(), "p0507");
    EXPECT_EQ(rows.size(), 8u);
}

TEST_F(ProjectsTest, AnEmptyPageOffersTheEngineAWayOnOrClearFilters) {
    // Nothing at all: the header, and the engine offer in place of the toolbar.
    frame(5, 5, false);
    EXPECT_TRUE(find("Open"));
    EXPECT_TRUE(find("New project"));
    EXPECT_FALSE(find("Search projects"));
    EXPECT_FALSE(find("No projects yet"));

    // Focus in the search field is enough to replace the engine offer with the ordinary empty
    // state. No filter is set, so there is none to clear.
    view->searchFocused = true;
    frame(5, 5, false);
    EXPECT_TRUE(find("No projects yet"));
    EXPECT_TRUE(find("Add project"));
    EXPECT_TRUE(find("Open link"));
    EXPECT_FALSE(find("Clear filters"));

    view->searchFocused = false;
    // A filter that hides an existing entry has a message of its own, and a button that lifts the
    // filter.
    view->favoritesOnly = true;
    view->projects = {local("Plain")};
    frame(5, 5, false);
    EXPECT_TRUE(find("No matching projects"));
    const std::optional<drevo::DrawnText> clear = find("Clear filters");
    ASSERT_TRUE(clear);
    const auto [x, y] = centre(*clear);
    click(x, y);
    EXPECT_FALSE(view->favoritesOnly);
    EXPECT_TRUE(find("Plain"));

    // An account refresh may still bring projects: the toolbar, and no verdict yet.
    view->projects.clear();
    std::promise<Profile> refresh;
    // The future stays valid and unfinished while the promise is unfulfilled, which stands for a
    // refresh still running.
    view->accountTask = refresh.get_future();
    frame(5, 5, false);
    EXPECT_TRUE(find("Search projects"));
    EXPECT_FALSE(find("No projects yet"));
    // The view still holds the future; destroying the promise unfulfilled would leave a
    // broken_promise error in it instead of a profile.
    refresh.set_value(Profile{});
}

}  // namespace
}  // namespace hub::testing
