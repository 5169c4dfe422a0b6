// Opening projects from the window: which path each kind of project takes, the re-checks made
// before the editor starts, the link dialog, adding and opening through the picker, downloads
// and the command line's open that waits for the window.
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "cloud/project_links.h"
#include "core/missing_version.h"
#include "gui/entry.h"
#include "tests/gui/actions_fixture.h"
#include "tests/gui/listed_projects.h"
#include "tests/support/failure.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;
using korvel::testing::kCloudId;

// Opens projects by the ways the window offers: a list entry, a link, the picker, a download and a
// request handed over from the command line. A test starts an action on the view, checks the busy
// label or status it leaves at once, then calls finish() to let the job end and reads the editor's
// starts from the engine log. Where one job's end starts another, as when a picked project is
// added and then opened, finish() is called twice. Picker titles are searched over all calls made
// so far in the test, not just the last.
class OpeningTest : public ActionsTest {
protected:
    bool zenityAsked(const std::string& title) const {
        for (const auto& call : zenity->calls()) {
            for (const std::string& argument : call.arguments) {
                if (argument == "--title=" + title) return true;
            }
        }
        return false;
    }
};

TEST_F(OpeningTest, EachKindOfProjectTakesItsOwnPath) {
    addEngine("1.2.0");
    listedProject("Orbit");
    listedProject("Nova");
    zenity->answers({{1, ""}});  // every picker is cancelled
    Project cloud;
    cloud.name = "Nebula";
    cloud.cloudId = kCloudId;
    cloud.endpoint = kTestServer;
    const struct {
        const char* name;
        // A function and not a value, so that the entry is built when its case runs: the second
        // case links Nova to the Cloud, and the third reads that linked copy again.
        std::function<Project()> project;
        bool offline;
        std::string busy;    // the job started, if any
        std::string notice;  // shown without a job
        std::string picker;  // the picker asked, if any
    } cases[] = {
        {"local project", [&] { return project("Orbit"); }, false, "Opening editor", "", ""},
        {"working copy ahead of the account",
         [&] {
             // The copy is at revision 3 while the account knows only 2. Online this goes through
             // the project link; the next case shows that the same copy offline goes straight to
             // the editor.
             linkToCloud("Nova", 3, false, "owner", 2);
             return project("Nova");
         },
         false, "Opening project link", "", ""},
        {"the same copy offline", [&] { return project("Nova"); }, true, "Opening editor", "", ""},
        {"Cloud project with a revision",
         [&] {
             Project entry = cloud;
             entry.revision = 2;
             entry.role = "viewer";
             return entry;
         },
         false, "Opening project link", "", ""},
        {"Cloud project without a revision, viewer",
         [&] {
             // With no revision set there is nothing to fetch, so the role decides: a viewer gets
             // a notice, while an owner is asked by the picker for a local project to connect.
             Project entry = cloud;
             entry.role = "viewer";
             return entry;
         },
         false, "", "No version has been published yet.", ""},
        {"Cloud project without a revision, owner",
         [&] {
             Project entry = cloud;
             entry.role = "owner";
             return entry;
         },
         false, "", "", "Connect a local Korvel project"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        view->status.clear();
        view->openProject(each.project(), each.offline, false);
        EXPECT_EQ(view->busyLabel, each.busy);
        EXPECT_EQ(view->statusError ? "" : view->status, each.notice);
        // Where no picker is expected, this looks for a bare "--title=" and must not find one.
        EXPECT_EQ(zenityAsked(each.picker), !each.picker.empty());
        // A job still running would make the next case's open fail with "Operation in progress".
        finish();
        view->status.clear();
    }
}

TEST_F(OpeningTest, TheEditorStartsAndOnlyACommandLineOpenClosesTheHub) {
    addEngine("1.2.0");
    const Project orbit = listedProject("Orbit");
    view->openProject(orbit, false, false);
    finish();
    EXPECT_EQ(shownError(), "");
    EXPECT_FALSE(view->quit);
    auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "KorvelEditor");
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.file.string()}));
    EXPECT_GT(openedStamp(orbit.file), 0);

    // The last argument marks a command-line open: with false the hub stayed, with true it quits
    // once the editor has started.
    view->openProject(orbit, false, true);
    finish();
    EXPECT_TRUE(view->quit);
    // The log is not cleared between the two opens, so the count is cumulative.
    EXPECT_EQ(awaitRuns(2).size(), 2u);
}

TEST_F(OpeningTest, ChangesSinceTheRequestStopTheOpen) {
    addEngine("1.2.0");
    listedProject("Orbit");
    listedProject("Vega");
    korvel::testing::writeMarker(root / "Vega", korvel::testing::cloudMarker(kCloudId, 2, 0, false, kTestServer));
    view->reload();
    // This snapshot records the marker at revision 2. The third case rewrites the marker to 3
    // without a reload, which leaves the snapshot stale when it is opened.
    const Project vega = project("Vega");
    const struct {
        const char* name;
        std::function<void()> open;
        std::string message;
    } cases[] = {
        {"a version for a project whose folder went",
         [&] {
             // Only the entry's flag is cleared; the folder is still on disk. The launch is
             // refused on what the entry says.
             Project gone = project("Orbit");
             gone.exists = false;
             view->launchEditor(gone, false, false, "1.2.0");
         },
         "Project availability changed. Refresh the project and try again."},
        {"a version for a Cloud-only entry",
         [&] {
             // Marked as existing but given no file, so the flag alone does not get an entry past
             // the check.
             Project entry;
             entry.cloudId = kCloudId;
             entry.exists = true;
             view->launchEditor(entry, false, false, "1.2.0");
         },
         "Project availability changed. Refresh the project and try again."},
        {"the Cloud marker moved on",
         [&] {
             korvel::testing::writeMarker(root / "Vega",
                                          korvel::testing::cloudMarker(kCloudId, 3, 0, false, kTestServer));
             view->openProject(vega, false, false);
             finish();
         },
         "The Cloud working copy changed. Open the project again."},
        {"a second open while one runs",
         [&] {
             // The gate holds the first job open while a second open is tried. It must be released
             // before finish(), or the job would wait for good. share() keeps the lambda copyable,
             // which a plain future would not.
             std::promise<void> gate;
             view->work("Installing engine", [open = gate.get_future().share()](Hub&) {
                 open.wait();
                 return std::function<void()>();
             });
             const std::string refused = failureOf([&] { view->openProject(project("Orbit"), false, false); });
             gate.set_value();
             finish();
             // This refusal is thrown to the caller and not shown in the window, so it is passed
             // on to the loop once the first job has been cleared away.
             throw std::runtime_error(refused);
         },
         "Operation in progress"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        view->status.clear();
        view->statusError = false;
        const std::string thrown = failureOf(each.open);
        // A case may fail by throwing or by leaving an error in the window; whichever happened is
        // compared with the one message.
        EXPECT_EQ(thrown == korvel::testing::kNoFailure ? shownError() : thrown, each.message);
        EXPECT_TRUE(view->busyLabel.empty());
    }
    EXPECT_TRUE(runs().empty());
}

TEST_F(OpeningTest, AMissingEngineOfflineWithoutALocalCatalogGoesToInstalls) {
    // The project asks for 1.2.0 and no engine has been added, so the offline open has neither a
    // build nor a place to get one.
    const Project orbit = listedProject("Orbit", "1.2.0");
    view->openProject(orbit, true, false);
    finish();
    EXPECT_EQ(view->page, 1);
    EXPECT_EQ(shownError(), "Korvel 1.2.0 is required offline. Locate a build or select a local catalog.");

    // With a local catalog the engine can be installed offline: no error, the Projects page stays.
    korvel::testing::writeFile(root / "catalog" / "releases.json", "{}");
    hub->setFeed((root / "catalog" / "releases.json").string());
    // The first open left the window on page 1; without this the check that the page stays at 0
    // could not pass.
    view->setPage(0);
    view->openProject(orbit, true, false);
    finish();
    EXPECT_EQ(view->page, 0);
    EXPECT_EQ(shownError(), "");
    EXPECT_TRUE(runs().empty());
}

TEST_F(OpeningTest, ANewerDraftInTheCloudIsMentionedAfterTheOpen) {
    addEngine("1.2.0");
    listedProject("Vega");
    // The copy is at revision 2 and the account at 3. Being behind does not hold the open back,
    // unlike being ahead, which goes through the link; it only leaves a notice afterwards.
    linkToCloud("Vega", 2, false, "owner", 3);
    view->openProject(project("Vega"), false, false);
    EXPECT_EQ(view->busyLabel, "Opening editor");
    finish();
    EXPECT_EQ(view->status, "Newer draft available in Cloud.");
    EXPECT_FALSE(view->statusError);
    EXPECT_EQ(awaitRuns(1).size(), 1u);
}

TEST_F(OpeningTest, TheLinkDialogChecksTheLinkBeforeAnythingStarts) {
    view->openLink("", false, CheckoutEngine());
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_EQ(view->dialog->title, "Open from link");
    EXPECT_EQ(view->dialog->confirm, "Open");
    EXPECT_EQ(view->dialog->label1, "Project link");
    EXPECT_EQ(view->dialog->value1, "");
    EXPECT_TRUE(view->dialog->selectAll);
    EXPECT_EQ(view->dialog->focus, 0);
    EXPECT_TRUE(view->dialog->lines.empty());
    // Copied out because resetting the dialog destroys the handler stored in it.
    const auto confirm = view->dialog->onConfirm;
    view->dialog.reset();
    for (const std::string typed : {"https://example.com/x", "korvel-project://cloud/not-an-id"}) {
        SCOPED_TRACE(typed);
        // The expected text comes from checkProjectLink itself, so the dialog is held to the same
        // check without a second copy of its wording. The assertion after it catches a link that
        // is accepted, for which there would be no message to compare.
        const std::string expected = failureOf([&] { checkProjectLink(typed); });
        ASSERT_NE(expected, korvel::testing::kNoFailure);
        runQueued([&] { confirm(typed, ""); });
        EXPECT_EQ(shownError(), expected);
        EXPECT_FALSE(view->workTask.valid());
    }
}

TEST_F(OpeningTest, ALinkOfAnotherServerThanTheOneInForceIsRefused) {
    // Only the view's server is changed, and the link names none. The job still starts, and the
    // mismatch is reported when it ends.
    view->server = "https://other.example.test";
    view->openLink(std::string("korvel-project://cloud/") + kCloudId, false, CheckoutEngine());
    EXPECT_EQ(view->busyLabel, "Opening project link");
    finish();
    EXPECT_EQ(shownError(), "Cloud server changed. Review Settings.");
}

TEST_F(OpeningTest, AddingAndOpeningThroughThePicker) {
    addEngine("1.2.0");
    listedProject("Comet");
    const std::filesystem::path orbit = korvel::testing::writeProject(root / "Orbit", "Orbit");
    korvel::testing::writeFile(root / "notes.txt", "not a project");
    // All four list settings are moved off their defaults so that the checks below can see them
    // reset. The search alone would keep Orbit out of sight.
    view->search = "comet";
    view->favoritesOnly = true;
    view->location = 1;
    view->scroll = 120;

    zenity->answers({{0, orbit.string() + "\n"}});
    view->local(true);
    EXPECT_TRUE(zenityAsked("Add a project"));
    EXPECT_EQ(view->busyLabel, "Adding project");
    finish();
    EXPECT_EQ(view->status, "Added Orbit");
    EXPECT_FALSE(view->statusError);
    EXPECT_EQ(view->search, "");
    EXPECT_FALSE(view->favoritesOnly);
    EXPECT_EQ(view->location, 0);
    EXPECT_EQ(view->scroll, 0);
    ASSERT_FALSE(view->projects.empty());
    EXPECT_EQ(view->projects.front().name, "Orbit");
    EXPECT_TRUE(runs().empty());

    // Ctrl+O's form opens what it added.
    view->local(false);
    EXPECT_TRUE(zenityAsked("Open a project"));
    // The first call ends the adding job, the second the editor start that follows it. The picker
    // answer set earlier serves this request too.
    finish();
    finish();
    EXPECT_EQ(shownError(), "");
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.string()}));

    // A cancelled picker does nothing; a file that is no project says why.
    zenity->answers({{1, ""}});
    view->status.clear();
    view->local(true);
    EXPECT_FALSE(view->workTask.valid());
    EXPECT_EQ(view->status, "");
    zenity->answers({{0, (root / "notes.txt").string() + "\n"}});
    view->local(true);
    // Whether the file is a project is found out in the job, not in the picker step, so the error
    // appears only after this.
    finish();
    EXPECT_NE(shownError(), "");
    EXPECT_FALSE(lists(*view, "notes"));
}

TEST_F(OpeningTest, DownloadsOpenWhatTheyBringWithTheEngineChosen) {
    addEngine("1.2.0");
    addEngine("1.3.0");
    const std::filesystem::path orbit = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    const auto bringing = [&](bool bring) {
        // bring is copied because it is a parameter that is gone once the outer lambda returns;
        // orbit is held by reference and outlives the whole loop.
        return [&, bring](Hub& copy, const CheckoutEngine&) -> std::optional<Project> {
            if (!bring) return std::nullopt;
            return copy.track(orbit, false);
        };
    };
    // A chosen engine counts only when it is newer than the project's 1.2.0: 1.1.0 gives way to
    // 1.2.0, while 1.3.0 is started. With an expected draft the copy should already carry the new
    // pin, so its own version is used, and that is still 1.2.0 here because the fake download
    // leaves the manifest alone.
    const struct {
        const char* name;
        bool bring;
        CheckoutEngine engine;
        std::string engineStarted;  // empty: no editor
    } cases[] = {
        {"nothing to open", false, {}, ""},
        {"the project's own engine", true, {}, "1.2.0"},
        {"an older engine chosen", true, {"1.1.0", std::nullopt}, "1.2.0"},
        {"a newer engine chosen once", true, {"1.3.0", std::nullopt}, "1.3.0"},
        {"a newer engine the copy was re-pinned to", true, {"1.3.0", ExpectedDraft{"1.3.0", 2}}, "1.2.0"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::filesystem::remove(log());
        // Page 1 and the search "x" show afterwards whether the window went back to the full
        // project list, which happens only when something was brought.
        view->setPage(1);
        view->search = "x";
        downloadProject(*view, "Opening project link", "", bringing(each.bring), false, each.engine);
        EXPECT_EQ(view->busyLabel, "Opening project link");
        finish();
        finish();
        EXPECT_EQ(shownError(), "");
        EXPECT_EQ(view->page, each.bring ? 0 : 1);
        EXPECT_EQ(view->search, each.bring ? "" : "x");
        // With no editor expected the log is read at once, since awaitRuns(1) would wait for a
        // start that does not come.
        const auto started = each.engineStarted.empty() ? runs() : awaitRuns(1);
        ASSERT_EQ(started.size(), each.engineStarted.empty() ? 0u : 1u);
        if (!started.empty()) {
            EXPECT_EQ(started[0].engine, each.engineStarted);
        }
    }
}

TEST_F(OpeningTest, AMissingEngineInADownloadIsOfferedUnlessItWasTheChosenOne) {
    // Stands for a download that needs an engine which is not there: the chosen version if one is
    // given, otherwise 1.9.0.
    const auto missing = [](Hub&, const CheckoutEngine& chosen) -> std::optional<Project> {
        throw MissingVersion(chosen.version.empty() ? "1.9.0" : chosen.version, true);
    };
    downloadProject(*view, "Opening project link", "", missing, false, CheckoutEngine());
    finish();
    EXPECT_EQ(shownError(), "");
    // Throwing the same exception here gives the exact text that the window has to show when the
    // chosen engine itself is missing.
    const std::string chosenMissing = failureOf([] { throw MissingVersion("1.4.0", true); });
    downloadProject(*view, "Opening project link", "", missing, false, CheckoutEngine{"1.4.0", std::nullopt});
    finish();
    EXPECT_EQ(shownError(), chosenMissing);
}

TEST_F(OpeningTest, ACommandLineOpenWhoseEngineIsMissingIsFinishedByTheWindow) {
    const std::filesystem::path orbit = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    const DirectOpen direct = openDirectly(*hub, "--project", orbit.string());
    // No exit code means that the command line has not finished and the window must go on with
    // startup. It differs from a code of 0, which the second call returns after opening the
    // project itself.
    EXPECT_FALSE(direct.exitCode);
    ASSERT_TRUE(direct.startup);
    view->reload();
    EXPECT_TRUE(lists(*view, "Orbit"));  // listed, not yet opened
    EXPECT_EQ(openedStamp(orbit), 0);

    // The engine arrives (as the window's install would bring it); the window opens, then quits.
    addEngine("1.2.0");
    // The engine has to be registered before this call, which opens the project as a command-line
    // request and therefore ends in quit.
    direct.startup(*view);
    EXPECT_EQ(view->busyLabel, "Opening editor");
    finish();
    EXPECT_TRUE(view->quit);
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.string()}));
    EXPECT_GT(openedStamp(orbit), 0);

    // With the engine there, the command line opens the project itself.
    const DirectOpen second = openDirectly(*hub, "--project", orbit.string());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(second.startup);
}

}  // namespace
}  // namespace hub::testing
