// Background jobs: one at a time on a copy of the Hub, their continuations on the UI thread after
// the reload, failures as status errors and engines in use as a dialog that retries.
#include <GLFW/glfw3.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "runtimes/runtime_in_use.h"
#include "tests/gui/listed_projects.h"
#include "tests/gui/view_fixture.h"
#include "tests/support/failure.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;

// A job started through view->work runs on another thread and is held in view->workTask. Its
// outcome reaches the view only when update() takes it, so the tests call finish() before they
// check the status, the dialog or the lists.
class WorkTest : public ViewTest {
protected:
    // Waits for the job and takes its result as the next frame does.
    void finish() {
        // Without the wait, update() could meet a job that is still running and take nothing, and
        // the checks that follow would depend on timing.
        view->workTask.wait();
        view->update();
    }
};

TEST_F(WorkTest, ASecondJobWhileOneRunsIsRefusedAndTheFirstFinishes) {
    // The job blocks on this gate, so everything before set_value() is certain to see it running.
    // A shared_future can be copied into the lambda, which a plain std::future cannot, so the
    // lambda stays copyable.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    bool firstDone = false;
    view->work("Installing engine", [open, &firstDone](Hub&) -> std::function<void()> {
        open.wait();
        return [&firstDone] { firstDone = true; };
    });
    EXPECT_EQ(view->busyLabel, "Installing engine");
    // The refusal comes straight out of work() and not through the status, and it must leave the
    // first job's label in place.
    EXPECT_EQ(failureOf([&] { view->work("Saving to Cloud", [](Hub&) { return std::function<void()>(); }); }),
              "Operation in progress");
    EXPECT_EQ(view->busyLabel, "Installing engine");
    view->update();  // still running: nothing is taken
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(view->busyLabel, "Installing engine");
    gate.set_value();
    finish();
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(view->busyLabel.empty());
    // Idle again: the next job starts.
    view->work("Saving to Cloud", [](Hub&) { return std::function<void()>(); });
    finish();
    EXPECT_TRUE(view->busyLabel.empty());
}

TEST_F(WorkTest, TheContinuationRunsOnTheUiThreadAfterTheListsAreReloaded) {
    const std::filesystem::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit");
    const std::thread::id ui = std::this_thread::get_id();
    // The job writes jobThread from its own thread. The test reads it only after finish(), whose
    // wait puts the write before the read.
    std::thread::id jobThread, continuationThread;
    bool listedInContinuation = false;
    view->work("Adding project", [&](Hub& copy) -> std::function<void()> {
        jobThread = std::this_thread::get_id();
        copy.track(manifest, false);
        return [&] {
            continuationThread = std::this_thread::get_id();
            // Looked up inside the continuation, because a check after finish() would also pass if
            // the reload came second.
            listedInContinuation = lists(*view, "Orbit");
        };
    });
    finish();
    EXPECT_NE(jobThread, ui);
    EXPECT_EQ(continuationThread, ui);
    EXPECT_TRUE(listedInContinuation);

    // An empty continuation still reloads.
    korvel::testing::writeProject(root / "Comet", "Comet");
    view->work("Adding project", [&](Hub& copy) {
        // The first job passed the manifest file and this one passes the project folder; both must
        // end up listed.
        copy.track(root / "Comet", false);
        return std::function<void()>();
    });
    finish();
    EXPECT_TRUE(lists(*view, "Comet"));
}

TEST_F(WorkTest, FailuresOfJobsAndContinuationsBecomeErrorsShownForNineSeconds) {
    const std::filesystem::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit");
    struct Case {
        const char* name;
        bool inJob;
    };
    for (const Case& c : {Case{"job", true}, Case{"continuation", false}}) {
        SCOPED_TRACE(c.name);
        // A fixed clock makes the expiry predictable: 50 plus nine seconds is 59. The tolerance of
        // 0.5 covers the time that passes while the job runs, since GLFW's clock keeps counting
        // from the value set.
        glfwSetTime(50.0);
        view->work("Removing engine", [&](Hub& copy) -> std::function<void()> {
            if (c.inJob) {
                // The change is made before the throw, so the check below can tell whether a
                // failed job still causes a reload. The continuation case reloads before it
                // throws, which is why that check is limited to the job case.
                copy.track(manifest, false);
                throw std::runtime_error("Cannot remove the engine folder.");
            }
            return [] { throw std::runtime_error("Cannot show the engine folder."); };
        });
        finish();
        EXPECT_EQ(view->status, c.inJob ? "Cannot remove the engine folder." : "Cannot show the engine folder.");
        EXPECT_TRUE(view->statusError);
        EXPECT_NEAR(view->statusExpiry, 59.0, 0.5);
        EXPECT_TRUE(view->busyLabel.empty());
        EXPECT_FALSE(view->workTask.valid());
        // A failed job's change on disk is not reloaded into the lists.
        if (c.inJob) {
            EXPECT_FALSE(lists(*view, "Orbit"));
        }
    }
}

TEST_F(WorkTest, AnEngineInUseOpensTheRetryDialogWhichRunsTheJobAgain) {
    int runs = 0;
    view->work("Removing engine", [&runs](Hub&) -> std::function<void()> {
        // The first run throws and the second returns an empty continuation, so a single retry
        // ends with runs at 2 and no new dialog.
        if (++runs == 1) {
            throw RuntimeInUse("1.4.0", {"Close Korvel Editor.", "Quit the game running in Korvel Player."});
        }
        return nullptr;
    });
    finish();
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_EQ(view->dialog->title, "Korvel 1.4.0 is in use");
    EXPECT_EQ(view->dialog->confirm, "Retry");
    EXPECT_EQ(view->dialog->lines,
              (std::vector<std::string>{"Close Korvel Editor.", "Quit the game running in Korvel Player."}));
    EXPECT_TRUE(view->dialog->label1.empty());
    EXPECT_TRUE(view->dialog->label2.empty());
    EXPECT_TRUE(view->dialog->choices.empty());
    EXPECT_TRUE(view->status.empty());

    // Copied first, because reset() destroys the view's dialog together with its onConfirm. With
    // the old dialog gone, one found at the end could only come from the second run.
    const Dialog shown = *view->dialog;
    view->dialog.reset();
    shown.onConfirm("", "");
    EXPECT_EQ(view->busyLabel, "Removing engine");
    finish();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(view->dialog.has_value());
}

TEST_F(WorkTest, RetryRefusesWhenTheStorageFolderWasSwitchedMeanwhile) {
    view->work("Removing engine", [](Hub&) -> std::function<void()> {
        throw RuntimeInUse("1.4.0", {"Close Korvel Editor."});
    });
    finish();
    ASSERT_TRUE(view->dialog.has_value());
    const Dialog shown = *view->dialog;
    ::setenv("KORVEL_HUB_HOME", (root / "elsewhere").c_str(), 1);
    // The dialog was opened under the earlier storage folder. Confirming it now must throw before
    // a job starts, so there is neither a task nor a label afterwards.
    EXPECT_EQ(failureOf([&] { shown.onConfirm("", ""); }), "Hub storage changed. Choose the engine again.");
    EXPECT_FALSE(view->workTask.valid());
    EXPECT_TRUE(view->busyLabel.empty());
}

}  // namespace
}  // namespace hub::testing
