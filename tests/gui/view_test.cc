// The View's own state rules: status times, saved page scrolls, a storage folder switched
// underneath it, the write times it watches, and the pending action.
#include <GLFW/glfw3.h>
#include <sys/stat.h>

#include <limits>
#include <stdexcept>

#include "tests/gui/view_fixture.h"

namespace hub::testing {
namespace {

// Drives the View's state directly: a test sets fields, calls a method such as setPage, reload or
// runPending, and reads the fields back without painting a frame. The inputs are under the tests'
// control: GLFW's clock, the storage folder named by KORVEL_HUB_HOME, and the write time of
// hub.json. A new fixture is built for each test, so no View state passes from one to the next.
TEST_F(ViewTest, StatusNoticesAndErrorsExpireAfterTheirOwnTimes) {
    glfwSetTime(100.0);
    view->setStatus("Copied to clipboard.", false);
    EXPECT_EQ(view->status, "Copied to clipboard.");
    EXPECT_FALSE(view->statusError);
    // A notice lasts 3.5 seconds (100 + 3.5) and an error 9 (200 + 9). The tolerance allows for
    // the clock running on after glfwSetTime.
    EXPECT_NEAR(view->statusExpiry, 103.5, 0.01);
    glfwSetTime(200.0);
    view->setStatus("Cannot access the clipboard", true);
    EXPECT_TRUE(view->statusError);
    EXPECT_NEAR(view->statusExpiry, 209.0, 0.01);
}

TEST_F(ViewTest, EachPageKeepsItsScroll) {
    view->scroll = 200;
    view->setPage(2);
    EXPECT_EQ(view->page, 2);
    EXPECT_EQ(view->scroll, 0);
    view->scroll = 30;
    view->setPage(0);
    EXPECT_EQ(view->scroll, 200);

    // The catalog view's scroll is not the Installs page's.
    view->setPage(1);
    view->scroll = 50;
    // Choosing the page already shown stores its 50. The 900 set next belongs to the open catalog
    // and must not be saved over it, or the last check would read 900.
    view->setPage(1);
    view->catalogOpen = true;
    view->scroll = 900;
    view->setPage(0);
    EXPECT_FALSE(view->catalogOpen);
    view->setPage(1);
    EXPECT_EQ(view->scroll, 50);
}

TEST_F(ViewTest, ChangingPagesDropsStatusMenuDialogAndWaitingContinuation) {
    view->setStatus("x", false);
    view->menu.push_back(Item{"Row", nullptr, Icon::None, {}, false});
    view->dialog = Dialog{};
    view->searchFocused = true;
    bool ran = false;
    // Dropping the continuation is not running it, so the test checks both that it is gone and
    // that ran stayed false.
    view->afterRefresh = [&] { ran = true; };
    view->setPage(1);
    EXPECT_TRUE(view->status.empty());
    EXPECT_TRUE(view->menu.empty());
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_FALSE(view->searchFocused);
    EXPECT_FALSE(view->afterRefresh);
    EXPECT_FALSE(ran);
}

TEST_F(ViewTest, ASwitchedStorageFolderResetsSearchFiltersAndScrolls) {
    view->search = "space";
    view->favoritesOnly = true;
    view->location = 1;
    view->scroll = 120;
    view->pageScroll = {10, 20, 30};
    view->reload();
    EXPECT_EQ(view->search, "space");  // same folder: nothing is reset

    const std::filesystem::path moved = root / "moved";
    ::setenv("KORVEL_HUB_HOME", moved.c_str(), 1);
    // reload reads the variable again, so the same Hub moves to the new folder without being
    // rebuilt.
    view->reload();
    EXPECT_EQ(hub->home(), moved);
    EXPECT_TRUE(view->search.empty());
    EXPECT_FALSE(view->favoritesOnly);
    EXPECT_EQ(view->location, 0);
    EXPECT_EQ(view->scroll, 0);
    EXPECT_EQ(view->pageScroll, (std::array<float, 3>{0, 0, 0}));
}

// The minimum value stands for a path that cannot be read, as it does in the View's own fields.
std::int64_t modifiedNanoseconds(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::numeric_limits<std::int64_t>::min();
    // The LL factor keeps the product in 64 bits; for 1,700,000,000 seconds it is 1.7e18, well
    // below the limit of about 9.2e18.
    return status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
}

TEST_F(ViewTest, ReloadRecordsTheWatchedWriteTimesInNanoseconds) {
    // Before any write hub.json is missing; the versions folder comes with the first reload.
    EXPECT_EQ(view->hubJsonTime, std::numeric_limits<std::int64_t>::min());
    // This write creates hub.json, which utimensat needs to find.
    hub->setProjectView(ProjectView{false, true});
    // The first entry leaves the access time alone, the second sets the write time. Its
    // nanoseconds are not zero, so a time cut to whole seconds would fail.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (storage / "hub.json").c_str(), times, 0), 0);
    view->reload();
    EXPECT_EQ(view->hubJsonTime, 1'700'000'000LL * 1'000'000'000LL + 123'456'789);
    EXPECT_EQ(view->versionsTime, modifiedNanoseconds(storage / "versions"));
}

TEST_F(ViewTest, ThePendingActionRunsOnceAndMayQueueTheNext) {
    int runs = 0;
    // The action assigns pending while it is itself running. runPending must therefore empty the
    // field before the call; clearing it afterwards would lose the action just queued.
    view->pending = [&] {
        ++runs;
        view->pending = [&] { throw std::runtime_error("Cannot show the project picker"); };
    };
    view->dirty = false;
    view->runPending();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(view->dirty);
    ASSERT_TRUE(static_cast<bool>(view->pending));
    // The exception does not leave runPending: its message becomes an error status, and the failed
    // action is not kept for another try.
    view->runPending();
    EXPECT_EQ(view->status, "Cannot show the project picker");
    EXPECT_TRUE(view->statusError);
    EXPECT_FALSE(view->pending);
    view->runPending();
    EXPECT_EQ(runs, 1);
}

TEST_F(ViewTest, TheWindowReportsATestsPointerAndFocus) {
    window->setTestPointer(40, 60, true);
    window->setTestFocus(true);
    ASSERT_TRUE(window->pumpEvents(false, false));
    EXPECT_EQ(window->cursorX(), 40);
    EXPECT_EQ(window->cursorY(), 60);
    EXPECT_TRUE(window->mouseDown(0));
    EXPECT_TRUE(window->mousePressed(0));
    EXPECT_TRUE(window->focused());
    // Held down, it is no new press.
    ASSERT_TRUE(window->pumpEvents(false, false));
    EXPECT_TRUE(window->mouseDown(0));
    EXPECT_FALSE(window->mousePressed(0));
    window->setTestPointer(41, 60, false);
    window->setTestFocus(false);
    ASSERT_TRUE(window->pumpEvents(false, false));
    EXPECT_FALSE(window->mouseDown(0));
    EXPECT_FALSE(window->focused());
}

}  // namespace
}  // namespace hub::testing
