// The frame's update: the storage-folder watch, the page keys, the wheel, dropped files, status
// expiry, and the input a running job holds back.
#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <future>
#include <stdexcept>

#include "tests/gui/listed_projects.h"
#include "tests/gui/view_fixture.h"
#include "tests/gui/view_input.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

using korvel::testing::writeProject;

// Drives the View frame by frame with a set clock and queued input. The tests call view->update()
// when time alone matters, and input->frame() when keys, wheel or drops are to be handled.
class UpdateTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The base SetUp may have stopped early, and *view below needs a View.
        if (HasFatalFailure()) return;
        input = std::make_unique<ViewInput>(*view);
    }
    void TearDown() override {
        // input was built on a reference to the View, so it must go before the View does.
        input.reset();
        ViewTest::TearDown();
    }

    // Another program records a project: a Hub object of its own writes hub.json atomically.
    void addElsewhere(const std::string& name) {
        // The fixture's own hub learns nothing of this object, so the View can find the project
        // just by reading the file again.
        Hub(root / "program", storage).track(writeProject(root / name, name), false);
    }

    std::unique_ptr<ViewInput> input;
};

TEST_F(UpdateTest, AProjectAddedByAnotherProgramShowsAfterTheNextOnceASecondCheck) {
    glfwSetTime(10.0);
    view->update();  // checks now; the next check is due a second later
    addElsewhere("Orbit");
    glfwSetTime(10.6);
    view->update();
    // Already on disk, but the check due at 11.0 has not come.
    EXPECT_FALSE(lists(*view, "Orbit"));
    glfwSetTime(11.05);
    view->update();
    EXPECT_TRUE(lists(*view, "Orbit"));
}

TEST_F(UpdateTest, GainingTheFocusChecksAtOnce) {
    glfwSetTime(10.0);
    view->update();
    addElsewhere("Orbit");
    // 0.2 seconds after the last check, so the timer cannot be what finds the project.
    glfwSetTime(10.2);
    window->setTestFocus(true);
    view->update();
    EXPECT_TRUE(lists(*view, "Orbit"));
    EXPECT_TRUE(view->focused);
    // Keeping the focus is no new gain.
    addElsewhere("Comet");
    glfwSetTime(10.4);
    view->update();
    EXPECT_FALSE(lists(*view, "Comet"));
}

TEST_F(UpdateTest, TheWatchWaitsWhileAMenuOrDialogIsOpen) {
    glfwSetTime(10.0);
    view->update();
    addElsewhere("Orbit");
    view->dialog = Dialog{};
    // Past the check due at 11.0, so the open dialog is the one thing holding it back.
    glfwSetTime(12.0);
    view->update();
    EXPECT_FALSE(lists(*view, "Orbit"));
    view->dialog.reset();
    // The clock has not been moved: the overdue check was postponed, not dropped.
    view->update();
    EXPECT_TRUE(lists(*view, "Orbit"));
}

TEST_F(UpdateTest, PagingKeysMoveByTheWindowHeightLessTheBandsWithinTheScrollRange) {
    struct Case {
        int key;
        int action;
        float from;
        float expected;
    };
    // A page is 508 at height 700, so the bands take 192. From 1800 a page down would reach 2308
    // and stops at 2000, and from 100 a page up stops at 0. Home acts on the press alone: its
    // repeat leaves 600 as it was.
    const Case cases[] = {
        {GLFW_KEY_PAGE_DOWN, GLFW_PRESS, 0, 508},   {GLFW_KEY_PAGE_DOWN, GLFW_REPEAT, 508, 1016},
        {GLFW_KEY_PAGE_UP, GLFW_PRESS, 600, 92},    {GLFW_KEY_PAGE_UP, GLFW_REPEAT, 600, 92},
        {GLFW_KEY_PAGE_DOWN, GLFW_PRESS, 1800, 2000}, {GLFW_KEY_PAGE_UP, GLFW_PRESS, 100, 0},
        {GLFW_KEY_HOME, GLFW_PRESS, 600, 0},        {GLFW_KEY_END, GLFW_PRESS, 100, 2000},
        {GLFW_KEY_HOME, GLFW_REPEAT, 600, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " action " << c.action << " from " << c.from);
        view->height = 700;
        view->maxScroll = 2000;
        view->scroll = c.from;
        input->key(c.key, c.action);
        input->frame();
        EXPECT_EQ(view->scroll, c.expected);
    }
}

// A negative notch scrolls down: 200 + 2 * 55 = 310, then one notch back gives 255.
TEST_F(UpdateTest, TheWheelScrollsFiftyFiveUnitsANotch) {
    view->maxScroll = 2000;
    view->scroll = 200;
    input->wheel(-2);
    input->frame();
    EXPECT_EQ(view->scroll, 310);
    input->wheel(1);
    input->frame();
    EXPECT_EQ(view->scroll, 255);
}

TEST_F(UpdateTest, EscapeClosesASubmenuThenTheMenuThenTheCatalogView) {
    view->setPage(1);
    view->catalogOpen = true;
    view->menu.push_back(Item{"Versions", nullptr, Icon::None, {Item{"1.4.0", nullptr, Icon::None, {}, false}}, false});
    // The index of the menu entry whose submenu is open, -1 for none. Closing the submenu puts the
    // selection back on that entry.
    view->submenu = 0;
    view->menuSelection = -1;
    view->setStatus("Copied to clipboard.", false);

    input->key(GLFW_KEY_ESCAPE);
    input->frame();
    EXPECT_EQ(view->submenu, -1);
    EXPECT_EQ(view->menuSelection, 0);
    EXPECT_EQ(view->menu.size(), 1u);

    input->key(GLFW_KEY_ESCAPE);
    input->frame();
    // One press closes one layer: the catalog view is still open after the menu has gone, and
    // needs a third press.
    EXPECT_TRUE(view->menu.empty());
    EXPECT_TRUE(view->catalogOpen);
    EXPECT_TRUE(view->status.empty());

    input->key(GLFW_KEY_ESCAPE);
    input->frame();
    EXPECT_FALSE(view->catalogOpen);
    EXPECT_EQ(view->page, 1);
}

TEST_F(UpdateTest, F5RereadsTheListsWithoutWaitingForTheWatch) {
    glfwSetTime(10.0);
    view->update();
    addElsewhere("Orbit");
    // The clock still stands near 10, so without the key the project would wait for the check at
    // 11.
    input->key(GLFW_KEY_F5);
    input->frame();
    EXPECT_TRUE(lists(*view, "Orbit"));
}

TEST_F(UpdateTest, OnlyTheFirstDroppedFileIsAddedAndANonProjectIsAnError) {
    glfwSetTime(10.0);
    view->update();
    input->drop({writeProject(root / "Orbit", "Orbit").string(), writeProject(root / "Comet", "Comet").string(),
                 writeProject(root / "Nova", "Nova").string()});
    input->frame();
    EXPECT_TRUE(lists(*view, "Orbit"));
    EXPECT_FALSE(lists(*view, "Comet"));
    EXPECT_FALSE(lists(*view, "Nova"));

    korvel::testing::writeFile(root / "notes.txt", "hello");
    glfwSetTime(20.0);
    input->drop({(root / "notes.txt").string()});
    input->frame();
    EXPECT_FALSE(view->status.empty());
    EXPECT_TRUE(view->statusError);
    // An error stays for nine seconds, 20 + 9 = 29. The tolerance is there because GLFW's clock
    // runs on after it has been set.
    EXPECT_NEAR(view->statusExpiry, 29.0, 0.5);
}

TEST_F(UpdateTest, NoticesExpireAfterThreeAndAHalfSecondsAndErrorsAfterNine) {
    struct Case {
        bool error;
        // Times on either side of the expiry: 100 + 3.5 = 103.5 for a notice, 100 + 9 = 109 for an
        // error. The 0.1 second margin leaves room for the running clock.
        double before, after;
    };
    for (const Case& c : {Case{false, 103.4, 103.6}, Case{true, 108.9, 109.1}}) {
        SCOPED_TRACE(c.error ? "error" : "notice");
        glfwSetTime(100.0);
        view->setStatus("Project added.", c.error);
        glfwSetTime(c.before);
        view->update();
        EXPECT_EQ(view->status, "Project added.");
        // Cleared so that the expiry itself has to ask for the repaint that takes the text off the
        // screen.
        view->dirty = false;
        glfwSetTime(c.after);
        view->update();
        EXPECT_TRUE(view->status.empty());
        EXPECT_TRUE(view->dirty);
    }
}

TEST_F(UpdateTest, WhileAJobRunsKeysTheWatchAndStatusExpiryWait) {
    glfwSetTime(10.0);
    view->update();
    std::promise<void> gate;
    // Shared, because the job's closure keeps a copy of it and a plain future cannot be copied.
    std::shared_future<void> open = gate.get_future().share();
    // The job blocks on the gate, which keeps the View busy for as long as the test needs.
    view->work("Opening editor", [open](Hub&) {
        open.wait();
        return std::function<void()>();
    });
    view->setStatus("Project added.", false);
    view->height = 700;
    view->maxScroll = 2000;
    view->setPage(1);
    view->catalogOpen = true;
    view->setStatus("Project added.", false);
    addElsewhere("Orbit");

    // The notice ran out at about 13.5 and the folder check has long been due, so both are held
    // back by the job alone.
    glfwSetTime(30.0);
    for (int key : {GLFW_KEY_ESCAPE, GLFW_KEY_PAGE_DOWN, GLFW_KEY_F5}) input->key(key);
    input->wheel(-1);
    input->drop({writeProject(root / "Comet", "Comet").string()});
    input->frame();
    EXPECT_EQ(view->status, "Project added.");
    EXPECT_TRUE(view->catalogOpen);
    EXPECT_EQ(view->scroll, 0);
    EXPECT_FALSE(lists(*view, "Orbit"));
    EXPECT_FALSE(lists(*view, "Comet"));

    // Opens the gate. The wait that follows makes sure the next update() finds the job finished
    // and does not race its thread.
    gate.set_value();
    view->workTask.wait();
    view->update();
    EXPECT_TRUE(view->busyLabel.empty());
    EXPECT_TRUE(lists(*view, "Orbit"));  // the job's reload
    EXPECT_TRUE(view->status.empty());   // expired once the job ended
}

TEST_F(UpdateTest, TypingEditsTheFocusedSearchAndScrollsBackToTheTop) {
    view->maxScroll = 2000;
    view->scroll = 300;
    input->type(U"orb");
    input->frame();
    EXPECT_TRUE(view->search.empty());  // not focused: typing is no search
    EXPECT_EQ(view->scroll, 300);

    view->searchFocused = true;
    // The same letters again: had the unfocused typing been kept, the search would read "orborb".
    input->type(U"orb");
    input->frame();
    EXPECT_EQ(view->search, "orb");
    EXPECT_EQ(view->scroll, 0);
    // While the search has the keys, paging keys are no scrolling.
    view->scroll = 300;
    input->key(GLFW_KEY_PAGE_DOWN);
    input->key(GLFW_KEY_BACKSPACE);
    input->frame();
    EXPECT_EQ(view->search, "or");
    // The Backspace edit takes 300 back to 0, and Page Down adds nothing to it.
    EXPECT_EQ(view->scroll, 0);
}

TEST_F(UpdateTest, EnterWithoutAMatchKeepsTheSearchFocused) {
    view->searchFocused = true;
    view->search = "nothing like it";
    input->key(GLFW_KEY_ENTER);
    input->frame();
    EXPECT_TRUE(view->searchFocused);
}

TEST_F(UpdateTest, ACloudMarkerCountsAsChangedOnlyForALinkedProjectOfTheServerInForce) {
    const std::string server = "http://127.0.0.1:9";
    const std::filesystem::path folder = root / "Linked";
    writeProject(folder, "Linked");
    korvel::testing::writeMarker(folder, korvel::testing::cloudMarker(korvel::testing::kCloudId, 3, 2, false, server));
    // This copy keeps what the marker was when it was read. The calls below compare it with the
    // file on disk.
    const Project read = hub->readProject(folder);
    ASSERT_EQ(read.endpoint, server);
    EXPECT_FALSE(cloudMarkerChanged(server, read));
    EXPECT_FALSE(cloudMarkerChanged("https://cloud.example.test", read));

    // UTIME_OMIT leaves the access time alone and only the modification time moves. The content
    // stays the same, so the new time is enough to count as a change.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / ".korvel" / "project.remote.json").c_str(), times, 0), 0);
    EXPECT_TRUE(cloudMarkerChanged(server, read));
    Project unlinked = read;
    unlinked.cloudId.clear();
    // The file on disk still differs, but without a Cloud ID there is no link that the marker
    // could change.
    EXPECT_FALSE(cloudMarkerChanged(server, unlinked));

    std::filesystem::remove(folder / ".korvel" / "project.remote.json");
    // A marker that has disappeared counts as changed, not as an error.
    EXPECT_TRUE(cloudMarkerChanged(server, read));
}

}  // namespace
}  // namespace hub::testing
