// Cloud transfers from the project menu against the fake Cloud server and the fake editor: the
// notice after a save or a pull, an editor failure, and a server that changed meanwhile.
#include <stdlib.h>

#include <algorithm>
#include <optional>

#include "core/json.h"
#include "tests/gui/view_fixture.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/package_fixture.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;

// Drives the project menu's Cloud rows and the connect and create dialogs against a fake server
// and a fake editor that logs its runs to runs.log. The fixture sets up one project whose marker,
// profile entry and server record share an id, with the marker one revision behind. A test scripts
// the fake editor where it needs to, starts a job through a row's action or a dialog's onConfirm,
// and waits on workTask. pollWork then takes the result: it sets the status, page or dialog,
// starts a follow-up job, or throws. The log and the server's request list show what was really
// run or sent.
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
constexpr const char* kToken = "transfer-token.AZaz09";

// "My Game", an owner's draft at revision 11 of a Cloud project whose latest draft is 12, with
// the engine 1.4.0 it pins.
class CloudTransfer : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would go on with a hub or view that may not have been built.
        if (HasFatalFailure()) return;
        // The server comes first because its origin goes into the environment and into the
        // project's marker below.
        server.emplace(root / "cloud", nullptr, korvel::testing::CloudRules{},
                       korvel::testing::cloudAccountState(
                           korvel::testing::draftProjectRecord(kGame, "My Game", "owner", 12, "1.4.0"), kToken));
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
        fs::create_directories(root / "program");
        engine = root / "engines" / "1.4.0";
        korvel::testing::makeRunnableEngine(engine, "1.4.0");
        // Even an empty behaviour is worth writing, since the same file carries the log path that
        // runs() reads back.
        editor(Json::Object{});
        hub->registerRuntime(engine);
        hub->setDefault(engine);
        folder = root / "My Game";
        korvel::testing::writeProject(folder, "My Game", 3, "1.4.0");
        // The marker says revision 11 while the server record and the profile entry say 12, so the
        // local copy starts one revision behind.
        korvel::testing::writeMarker(folder, korvel::testing::cloudMarker(kGame, 11, 0, false, server->origin()));
        view->reload();
        // The profile is filled in by hand, so the tests need no account refresh before the Cloud
        // rows appear. Its server has to agree with the view's.
        view->profile.email = "ada@example.com";
        view->profile.server = view->server;
        CloudProject record;
        record.name = "My Game";
        record.role = "owner";
        record.revision = 12;
        view->profile.projects[kGame] = record;
    }
    // The token would otherwise stay in the process environment for later tests. The server is
    // stopped before the base fixture takes down its own state.
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        server.reset();
        ViewTest::TearDown();
    }
    // What the fake editor does on its runs.
    void editor(const Json& behaviour) const {
        // The file holds the whole configuration and not just the behaviour, so the log path is
        // repeated on every call.
        writeText(engine / "fake-engine.json",
                  Json{{"log", (root / "runs.log").string()}, {"KorvelEditor", behaviour}}.dump());
    }
    // Runs the project menu's Cloud row and waits for its job.
    void runRow(const std::string& label) {
        std::vector<Item> items;
        view->cloudItems(items, {}, hub->readProject(folder / "Game.korvelproj"));
        // The Cloud rows are the children of one parent item. An ASSERT that fails here leaves
        // only this helper, and the calling test carries on.
        ASSERT_EQ(items.size(), 1u);
        for (const Item& item : items.front().children) {
            // A label that matches no row calls nothing; the check below then fails and names the
            // label.
            if (item.label == label) item.action();
        }
        ASSERT_TRUE(view->workTask.valid()) << label;
        // The result is left untaken, so a caller can still read busyLabel before it calls
        // pollWork.
        view->workTask.wait();
    }
    std::vector<korvel::testing::EditorRun> runs() const { return korvel::testing::editorRuns(root / "runs.log"); }

    // Makes the catalog in force list the version, packaged with the fake editor logging to runs.log
    // and doing what `behaviour` says.
    void catalogOffering(const std::string& version, const Json& behaviour) {
        const fs::path catalog = root / "cat" / "catalog.json";
        const Json config{{"log", (root / "runs.log").string()}, {"KorvelEditor", behaviour}};
        // The package ships the fake editor together with its configuration, so an engine
        // installed from this catalog logs to the same runs.log as the one made in SetUp.
        const Json editorFile{{"path", "KorvelEditor"}, {"source", (fs::path(KORVEL_TOOLS_DIR) / "engine" / "KorvelEditor").string()}};
        korvel::testing::buildPackages(
            catalog, {Json{{"version", version},
                           {"channel", "stable"},
                           {"files", Json::Array{editorFile, Json{{"path", "fake-engine.json"}, {"text", config.dump()}}}}}});
        hub->setFeed(catalog.string());
        view->reload();
    }
    // Waits for the job and takes its result as a frame does.
    void finishJob() {
        ASSERT_TRUE(view->workTask.valid());
        view->workTask.wait();
        // Taking one result can start the next job. The install test therefore calls this helper
        // twice, once for the install and once for the pull.
        view->pollWork();
    }

    // Optional because the server can only be built once root is known, and because TearDown has
    // to end it at a chosen point.
    std::optional<korvel::testing::FakeCloud> server;
    fs::path engine;
    fs::path folder;
};

TEST_F(CloudTransfer, ASaveEndsWithTheNewRevisionAsANotice) {
    // The fake editor writes this marker over the project's own, moving it from revision 11 to 12
    // as a finished save would.
    const Json marker = korvel::testing::cloudMarker(kGame, 12, 0, false, server->origin());
    editor(Json{{"files", Json{{(folder / ".korvel" / "project.remote.json").string(), marker.dump()}}}});
    runRow("Save to Cloud");
    EXPECT_EQ(view->busyLabel, "Saving to Cloud");
    view->pollWork();
    EXPECT_EQ(view->status, "My Game  ·  Saved r12");
    EXPECT_FALSE(view->statusError);
    ASSERT_EQ(runs().size(), 1u);
    // Each run pairs a folder with its argument list, and the first argument is the command the
    // editor was given.
    EXPECT_EQ(runs().at(0).second.at(0), "--save-draft");
}

TEST_F(CloudTransfer, GettingTheLatestAsksTheServerAndSaysWhereItEnded) {
    editor(Json{{"cloud", Json{{"revision", 12}}}});
    runRow("Get latest from Cloud");
    view->pollWork();
    EXPECT_EQ(view->status, "My Game  ·  Up to date at r12");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs().at(0).second.at(0), "--cloud-pull");
    // The profile already holds revision 12, so the notice alone would not prove that the server
    // was asked.
    EXPECT_FALSE(server->requests().empty());
}

TEST_F(CloudTransfer, AnEditorFailureIsShownAsAnError) {
    editor(Json{{"exit", 3}});
    runRow("Save to Cloud");
    view->pollWork();
    EXPECT_TRUE(view->statusError);
    EXPECT_FALSE(view->status.empty());
    // Only the error flag and the absence of a success notice are fixed here, which leaves the
    // wording of the failure free to change.
    EXPECT_EQ(view->status.find("Saved"), std::string::npos);
}

TEST_F(CloudTransfer, AServerChangedSinceTheRequestStopsTheJob) {
    // Profile, view and project all move to the new address so that the Cloud rows are still
    // offered, while KORVEL_CLOUD_URL keeps naming the fake server. The job is thus requested for
    // one server with another configured.
    view->profile.server = view->server = "http://127.0.0.1:1";
    std::vector<Item> items;
    Project project = hub->readProject(folder / "Game.korvelproj");
    project.endpoint = view->server;
    view->cloudItems(items, {}, project);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_FALSE(items.front().children.empty());
    items.front().children.front().action();
    ASSERT_TRUE(view->workTask.valid());
    view->workTask.wait();
    // The job's failure is not thrown at the action or at wait(); it comes out of pollWork, when
    // the result is taken.
    EXPECT_EQ(failureOf([&] { view->pollWork(); }), "Cloud server changed. Review Settings.");
    EXPECT_TRUE(runs().empty());
}

TEST_F(CloudTransfer, DisconnectingRemovesTheLinkAndSaysSo) {
    editor(Json{{"cloud", Json::Object{}}});
    std::vector<Item> items;
    view->cloudItems(items, {}, hub->readProject(folder / "Game.korvelproj"));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_FALSE(items.front().children.empty());
    // The row is picked by position, so this test depends on disconnecting being the last of the
    // Cloud rows.
    items.front().children.back().action();
    ASSERT_TRUE(view->dialog);
    view->dialog->onConfirm("", "");
    ASSERT_TRUE(view->workTask.valid());
    view->workTask.wait();
    view->pollWork();
    EXPECT_EQ(view->status, "Disconnected from Cloud.");
    EXPECT_FALSE(fs::exists(folder / ".korvel" / "project.remote.json"));
    EXPECT_EQ(runs().at(0).second.at(0), "--cloud-disconnect");
}

TEST_F(CloudTransfer, ConnectingANewCloudProjectUploadsUnderTheNameGiven) {
    // The fake editor hands out this id for the project it connects. The folder below gets no
    // marker, so it starts without a Cloud link.
    editor(Json{{"cloud", Json{{"newId", "aaaaaaaa-0000-4000-8000-000000000001"}}}});
    const fs::path space = root / "Space";
    korvel::testing::writeProject(space, "Space", 3, "1.4.0");
    view->confirmConnect(hub->readProject(space / "Game.korvelproj"), "");
    ASSERT_TRUE(view->dialog);
    view->dialog->onConfirm("Space Station", "");
    ASSERT_TRUE(view->workTask.valid());
    EXPECT_EQ(view->busyLabel, "Connecting to Cloud");
    view->workTask.wait();
    view->pollWork();
    // The notice uses the local project's name, Space, while the name typed in the dialog, Space
    // Station, goes to the editor as an argument.
    EXPECT_EQ(view->status, "Space  ·  Connected at r1");
    const std::vector<std::string> args = runs().at(0).second;
    EXPECT_EQ(args.at(0), "--cloud-connect-new");
    EXPECT_NE(std::find(args.begin(), args.end(), "Space Station"), args.end());
}

TEST_F(CloudTransfer, ANewCloudProjectIsCreatedOnTheServerInForce) {
    view->createCloud();
    ASSERT_TRUE(view->dialog);
    // A search text is set beforehand so that the empty search checked below shows it was cleared,
    // not that it had never been filled.
    view->search = "kept until the project is made";
    view->dialog->onConfirm("Fresh", "");
    ASSERT_TRUE(view->workTask.valid());
    EXPECT_EQ(view->busyLabel, "Creating cloud project");
    view->workTask.wait();
    view->pollWork();
    EXPECT_EQ(view->page, 0);
    EXPECT_TRUE(view->search.empty());
    bool posted = false;
    // The server may log other requests as well, so the whole list is searched for the POST and
    // its position is not fixed.
    for (const Json& request : server->requests()) {
        posted = posted || (request.at("method").asString() == "POST" &&
                            request.at("target").asString() == "/api/v1/projects");
    }
    EXPECT_TRUE(posted);

    // Only the view's server changes this time, and the environment still names the fake one. That
    // mismatch alone is enough to stop the job.
    view->server = "http://127.0.0.1:1";
    view->createCloud();
    view->dialog->onConfirm("Fresh", "");
    view->workTask.wait();
    EXPECT_EQ(failureOf([&] { view->pollWork(); }), "Cloud server changed. Review Settings.");
}

TEST_F(CloudTransfer, GettingTheLatestWithoutItsEngineOffersTheInstallAndThenGetsTheLatest) {
    // The project pins 1.4.0, so once this runtime is forgotten the pull has no engine to run
    // with, and the catalog is the only source left for it.
    hub->forgetRuntime(engine);
    catalogOffering("1.4.0", Json{{"cloud", Json{{"revision", 12}}}});
    runRow("Get latest from Cloud");
    view->pollWork();
    ASSERT_TRUE(view->dialog.has_value()) << view->status;
    EXPECT_EQ(view->dialog->title, "Install Korvel Engine 1.4.0?");
    EXPECT_EQ(view->dialog->confirm, "Install and update");
    EXPECT_TRUE(runs().empty());
    view->dialog->onConfirm("", "");
    // onConfirm is called directly here, so the test also has to close the dialog itself.
    view->dialog.reset();
    EXPECT_EQ(view->busyLabel, "Installing Korvel 1.4.0");
    finishJob();
    // Taking the install result starts the pull without another click. The new label shows that
    // the second job is already under way.
    EXPECT_EQ(view->busyLabel, "Getting latest from Cloud") << view->status;
    finishJob();
    EXPECT_EQ(view->status, "My Game  ·  Up to date at r12");
    EXPECT_FALSE(view->statusError);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs().at(0).second.at(0), "--cloud-pull");
}

TEST_F(CloudTransfer, AMissingEngineIsReportedOnTheInstallsPageWhenSavingOrWhenNothingCanInstallIt) {
    struct Case {
        const char* name;
        const char* row;
        bool catalog;  // a catalog listing 1.4.0 is in force
        const char* status;
    };
    // A save reports the missing engine even when the catalog lists it; only getting the latest
    // offers the install, as the test above shows. The catalog still decides the wording: with it
    // the notice says to install or locate, without it to locate a build or enable the catalog.
    const Case cases[] = {
        {"save with a catalog", "Save to Cloud", true, "Korvel 1.4.0 is required. Install or locate the editor."},
        {"save without one", "Save to Cloud", false,
         "Korvel 1.4.0 is required. Locate a build or enable the catalog in Settings."},
        {"get latest without one", "Get latest from Cloud", false,
         "Korvel 1.4.0 is required. Locate a build or enable the catalog in Settings."},
    };
    hub->forgetRuntime(engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.catalog) {
            catalogOffering("1.4.0", Json::Object{});
        } else {
            hub->setFeed("");
            view->reload();
        }
        // Page and status are reset for each case, so page 1 and the expected text cannot be left
        // over from the case before.
        view->setPage(0);
        view->setStatus("", false);
        runRow(c.row);
        view->pollWork();
        EXPECT_FALSE(view->dialog.has_value());
        EXPECT_EQ(view->page, 1);
        EXPECT_EQ(view->status, c.status);
        EXPECT_TRUE(view->statusError);
        // Reporting the missing engine must not leave a follow-up job behind.
        EXPECT_FALSE(view->workTask.valid());
    }
    EXPECT_TRUE(runs().empty());
}

TEST_F(CloudTransfer, WithoutASessionANewCloudProjectAsksToSignInAndSendsNothing) {
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    // The dialog opens without a session too; the missing sign-in is only found by the job and
    // reported when its result is taken.
    view->createCloud();
    ASSERT_TRUE(view->dialog);
    view->dialog->onConfirm("Fresh", "");
    ASSERT_TRUE(view->workTask.valid());
    view->workTask.wait();
    EXPECT_EQ(failureOf([&] { view->pollWork(); }), "Sign in to Korvel Cloud first");
    // Other requests are allowed here. Only a POST would mean that something had been created.
    for (const Json& request : server->requests()) EXPECT_NE(request.at("method").asString(), "POST");
}

}  // namespace
}  // namespace hub::testing
