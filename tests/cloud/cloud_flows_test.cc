// The Cloud project flows against the fake Cloud server and the fake editor: the checks made
// before the editor runs, the engine chosen, the editor's exact command lines and what is
// tracked afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cloud/cloud_flows.h"
#include "opening/project_reservation.h"
#include "core/missing_version.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/keyring_home.h"
#include "tests/support/project_folder.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::FakeCloud;
using Args = std::vector<std::string>;

// start() gives this one value to both the fake server's account state and KORVEL_CLOUD_TOKEN, so
// the two sides agree unless a test changes the environment afterwards.
constexpr const char* kToken = "flow-token.AZaz09";
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
// Well formed but absent from the server's state, so a checkout of it passes the id check and
// fails after one request.
constexpr const char* kOther = "fedcba98-7654-3210-fedc-ba9876543210";

// Fixture whose parts meet through files under root: start() runs the server, addEngine()
// registers fake editors in storage, makeHub() opens that storage, and the editors append to
// runs.log, which runs() reads back. Tests add engines before making their own hub. The server is
// empty until start(), so `server->` must not be used earlier.
class CloudFlows : public korvel::testing::KeyringHome {
protected:
    void SetUp() override {
        KeyringHome::SetUp();
        fs::create_directories(root / "program");
        // Checkout targets are passed as bare names such as "Copy" and expected at root / "Copy",
        // which holds only while root is the working directory.
        fs::current_path(root);
    }

    // The server holds kGame at the latest draft 6, whose manifest names `engine` (null: none).
    FakeCloud& start(const std::string& role = "owner", Json engine = Json("1.4.0"), bool viewer = false) {
        // Tests count from this 6: draft 5 is an earlier revision, while 6 and 7 are refused as
        // not earlier. The project and its manifest carry the same number and should change
        // together.
        const Json project{{"id", kGame},
                           {"name", "Game"},
                           {"role", role},
                           {"revision", 6},
                           {"manifest", Json{{"engine", std::move(engine)}, {"revision", 6}, {"viewer", viewer}}}};
        // emplace() destroys a server left from an earlier start() before building the new one.
        // Tests that loop still reset it themselves, because they delete its folder in between.
        server.emplace(root / "cloud", nullptr, korvel::testing::CloudRules{},
                       korvel::testing::cloudAccountState(project, kToken));
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
        // The reference dies with the optional's content, so it must not be kept across a reset or
        // another start().
        return *server;
    }

    // Each call gives a separate Hub over the same two folders. What one registers reaches another
    // through storage, which addEngine() depends on.
    hub::Hub makeHub() { return hub::Hub(root / "program", root / "storage"); }

    // A ready engine whose editor acts on Cloud command lines; the first added is the default.
    fs::path addEngine(const std::string& version, Json editor = Json{{"cloud", Json::Object{}}}) {
        const fs::path folder = root / "engines" / version;
        korvel::testing::makeRunnableEngine(folder, version,
                                            Json{{"log", (root / "runs.log").string()}, {"KorvelEditor", editor}});
        // A Hub of its own, gone when addEngine() returns; the test's hub is made later and finds
        // the engine in storage.
        hub::Hub hub = makeHub();
        hub.registerRuntime(folder);
        // The count is taken after registering, so it is 1 just for the first engine. Adding 1.2.0
        // and then 1.4.0 leaves 1.2.0 as the default, which lets tests tell "the default" from
        // "the newest" or "the one the draft names".
        if (hub.runtimes().size() == 1) hub.setDefault(folder);
        return folder;
    }

    // Each editor run as its engine folder's version and its arguments, oldest first.
    std::vector<std::pair<std::string, Args>> runs() const { return korvel::testing::editorRuns(root / "runs.log"); }

    // Request targets as the server logged them, query string included; an empty list when no
    // server was started.
    std::vector<std::string> targets() const {
        std::vector<std::string> found;
        if (!server) return found;
        for (const Json& request : server->requests()) found.push_back(request.at("target").asString());
        return found;
    }

    // Reloads the hub before looking at its settings. An entry without a file gives an empty
    // string, which then fails the comparison in the test.
    std::string firstInHistory(hub::Hub& hub) {
        hub.reload();
        return hub.settings().at("history").asArray().at(0).getString("file", "");
    }

    // A local project connected to `id` on `origin`, at draft `revision`.
    fs::path connectedProject(const std::string& name, const std::string& id, const std::string& origin) {
        // The link is made purely by writing the marker beside the manifest. No editor runs and no
        // request is sent, so tests can still count both from zero.
        const fs::path manifest = korvel::testing::writeProject(root / name, name, 3, "1.4.0");
        korvel::testing::writeMarker(root / name, korvel::testing::cloudMarker(id, 4, 0, false, origin));
        return manifest;
    }

    // Optional because the server needs each test's own role and manifest, and because looping
    // tests must stop it before deleting its folder.
    std::optional<FakeCloud> server;
};

const std::string kProjects = "/api/v1/projects";
// Built from kProjects during dynamic initialization, so it has to stay below it: strings in one
// source file are initialized from top to bottom.
const std::string kManifest = kProjects + "/" + kGame + "/manifest";

}  // namespace

// Asking for 5 when the latest is 6 takes two requests, the project list and then the manifest of
// that revision, and two editor runs: one checks the draft out, the next cuts its link. The copy
// therefore ends with no cloud id, yet it is still put first in the history.
TEST_F(CloudFlows, AnEarlierRevisionIsCheckedOutThenDetachedAndTracked) {
    start();
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const hub::Project copy = hub.checkoutCloudProject(kGame, "Copy", 5, "");
    const fs::path target = root / "Copy";
    // Both runs go to the same engine. The second is given the project file, named after the Cloud
    // project ("Game"), while the folder keeps the name the caller chose ("Copy").
    EXPECT_EQ(
        runs(),
        (std::vector<std::pair<std::string, Args>>{
            {"1.4.0", {"--cloud-checkout", kGame, target.string(), "--revision", "5", "--origin", server->origin()}},
            {"1.4.0", {"--cloud-disconnect", kGame, (target / "Game.korvelproj").string()}}}));
    EXPECT_EQ(targets(), (std::vector<std::string>{kProjects, kManifest + "?revision=5"}));
    EXPECT_EQ(copy.file, target / "Game.korvelproj");
    EXPECT_TRUE(copy.cloudId.empty());
    EXPECT_EQ(firstInHistory(hub), copy.file.string());
    // Taking the reservation succeeds again, so the finished checkout no longer holds it.
    EXPECT_TRUE(hub::reserveProject(server->origin(), kGame).holds());
}

// Revision 0 means the latest draft: the project list is not asked for, no --revision is passed
// and the copy stays linked. The engine is 1.4.0 from the manifest, although 1.2.0 was added first
// and is the default.
TEST_F(CloudFlows, TheLatestDraftIsCheckedOutOnceAndASecondLinkedCopyIsRefused) {
    start();
    addEngine("1.2.0");
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const hub::Project copy = hub.checkoutCloudProject(kGame, "First", 0, "");
    EXPECT_EQ(runs(),
              (std::vector<std::pair<std::string, Args>>{
                  {"1.4.0", {"--cloud-checkout", kGame, (root / "First").string(), "--origin", server->origin()}}}));
    EXPECT_TRUE(copy.isLinkedTo(server->origin(), kGame));
    EXPECT_EQ(targets(), (std::vector<std::string>{kManifest}));
    // The refusal names the file of the existing copy, so the user can open that one instead.
    EXPECT_EQ(failureOf([&] { hub.checkoutCloudProject(kGame, "Second", 0, ""); }),
              "This Cloud project is already linked. Open " + copy.file.string());
    // An earlier revision may stand beside the linked copy; a requested version wins.
    hub.checkoutCloudProject(kGame, "Old", 3, "1.2.0");
    // One run for First and two for Old, its checkout and its disconnect; the refused Second adds
    // none. Index 1 is therefore Old's checkout, where the requested 1.2.0 beats the manifest's
    // 1.4.0.
    EXPECT_EQ(runs().size(), 3u);
    EXPECT_EQ(runs()[1].first, "1.2.0");
    EXPECT_FALSE(fs::exists(root / "Second"));
}

// The request count shows how far each case gets. With 0 the arguments alone are refused: id form,
// exact version, revision range. With 1 the project list was read, and the role, the latest
// revision or the absence of the project decides.
TEST_F(CloudFlows, BadCheckoutsStopBeforeTheEditor) {
    struct Case {
        std::string role, id, version;
        std::uint64_t revision;
        std::string message;
        std::size_t requests;
    };
    // 2147483648 is one above the largest signed 32-bit value. Revisions 6 and 7 are the latest
    // draft and one past it. The viewer is refused revision 5, which an owner may check out.
    const std::vector<Case> cases{
        {"owner", "0123ABCD-4567-89ef-0123-456789abcdef", "", 0, "Expected a cloud project UUID", 0},
        {"owner", kGame, "1.4", 0, "Expected an exact Korvel version", 0},
        {"owner", kGame, "", 2147483648u, "Invalid revision", 0},
        {"owner", kGame, "", 6, "Choose an earlier draft revision.", 1},
        {"owner", kGame, "", 7, "Choose an earlier draft revision.", 1},
        {"viewer", kGame, "", 5, "Choose an earlier draft revision.", 1},
        {"owner", kOther, "", 2, "Cloud project not found for this account", 1},
    };
    // Added once for all cases: engines and storage lie outside root / "cloud", so the cleanup in
    // the loop leaves them in place.
    addEngine("1.4.0");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message + " " + std::to_string(test.revision));
        // The old server must be gone before its folder is deleted. A new one then starts with the
        // case's role and an empty request log, so the count belongs to this case alone.
        server.reset();
        fs::remove_all(root / "cloud");
        start(test.role);
        hub::Hub hub = makeHub();
        EXPECT_EQ(failureOf([&] { hub.checkoutCloudProject(test.id, "Copy", test.revision, test.version); }),
                  test.message);
        EXPECT_EQ(server->requests().size(), test.requests);
        // runs.log is shared by all cases, so a run caused by an earlier one would show here as
        // well.
        EXPECT_TRUE(runs().empty());
        EXPECT_TRUE(hub::reserveProject(server->origin(), kGame).holds());
    }
}

// 2147483647 is the upper end of the accepted range. The different message proves it: the value
// gets past "Invalid revision" and fails later, when compared with the latest draft 6.
TEST_F(CloudFlows, TheHighestRevisionPassesTheRevisionCheck) {
    start();
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    EXPECT_EQ(failureOf([&] { hub.checkoutCloudProject(kGame, "Copy", 2147483647, ""); }),
              "Choose an earlier draft revision.");
}

TEST_F(CloudFlows, AReservedProjectIsNotCheckedOutAndAFailedCheckoutFreesIt) {
    start();
    // This editor has no Cloud behaviour; it writes to stderr and exits with 1, standing for a
    // checkout that fails midway.
    addEngine("1.4.0", Json{{"exit", 1}, {"stderr", "Disk full\n"}});
    hub::Hub hub = makeHub();
    {
        // Holds the project until the inner block closes. Without that scope the second checkout
        // below would be refused for the same reason and never reach the editor.
        const hub::ProjectReservation held = hub::reserveProject(server->origin(), kGame);
        EXPECT_EQ(failureOf([&] { hub.checkoutCloudProject(kGame, "Copy", 0, ""); }),
                  "This project is already opening.");
        // The reservation is tried before the server is asked anything.
        EXPECT_TRUE(server->requests().empty());
    }
    // The editor's stderr becomes the message, without its final line break. The check after it
    // shows that a failed run gives the reservation back.
    EXPECT_EQ(failureOf([&] { hub.checkoutCloudProject(kGame, "Copy", 0, ""); }), "Disk full");
    EXPECT_TRUE(hub::reserveProject(server->origin(), kGame).holds());
}

// MissingVersion carries the draft's engine and revision just when an author asks for the latest
// draft. A viewer copy or an explicit revision such as 5 still reports the version 9.9.0, but no
// draft.
TEST_F(CloudFlows, AMissingDraftEngineNamesTheDraftOnlyForAnAuthorsLatestDraft) {
    struct Case {
        bool viewer;
        std::uint64_t revision;
        bool named;
    };
    // A usable default is present, so the exception also shows that the hub does not fall back to
    // it when the draft names an engine that is not installed.
    addEngine("1.2.0");
    for (const Case test : {Case{false, 0, true}, Case{true, 0, false}, Case{false, 5, false}}) {
        server.reset();
        fs::remove_all(root / "cloud");
        start("owner", Json("9.9.0"), test.viewer);
        hub::Hub hub = makeHub();
        try {
            hub::cloudEditorCommand(hub, server->origin(), kGame, test.revision, "", std::nullopt);
            // Without this line a call that returned normally would let the case pass unchecked.
            ADD_FAILURE() << "no MissingVersion";
        } catch (const hub::MissingVersion& missing) {
            EXPECT_EQ(missing.version, "9.9.0");
            EXPECT_EQ(missing.draft, test.named ? std::optional(hub::ExpectedDraft{"9.9.0", 6}) : std::nullopt);
        }
    }
}

// A null engine in the manifest selects the default installation, here 1.2.0 because it was added
// first, even though 1.4.0 is newer.
TEST_F(CloudFlows, ADraftWithoutEngineOpensWithTheDefaultInstallation) {
    start("owner", Json());
    const fs::path engine = addEngine("1.2.0");
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const korvel::LaunchCommand plan = hub::cloudEditorCommand(hub, server->origin(), kGame, 0, "", std::nullopt);
    EXPECT_EQ(plan.exe, engine / "KorvelEditor");
    EXPECT_TRUE(plan.args.empty());
}

// The expected draft is compared with the server's current one, engine 1.4.0 at revision 6, and
// the requested engine must be newer than the draft's. A stale revision, another engine and a
// request for 1.4.0 itself all give the same message.
TEST_F(CloudFlows, AnExpectedDraftMustStillMatchAndBeOlderThanTheRequestedEngine) {
    start();
    addEngine("1.4.0");
    const fs::path newer = addEngine("1.5.0");
    hub::Hub hub = makeHub();
    const auto open = [&](const std::string& version, hub::ExpectedDraft expected) {
        return hub::cloudEditorCommand(hub, server->origin(), kGame, 0, version, expected).exe;
    };
    EXPECT_EQ(open("1.5.0", {"1.4.0", 6}), newer / "KorvelEditor");
    const std::string changed = "The Cloud draft changed. Open the project again.";
    EXPECT_EQ(failureOf([&] { open("1.5.0", {"1.4.0", 5}); }), changed);
    EXPECT_EQ(failureOf([&] { open("1.5.0", {"1.3.0", 6}); }), changed);
    EXPECT_EQ(failureOf([&] { open("1.4.0", {"1.4.0", 6}); }), changed);
    // An expected draft without a requested version is a caller's error, reported as a different
    // exception type from the changed draft.
    EXPECT_THROW(open("", {"1.4.0", 6}), std::invalid_argument);
}

TEST_F(CloudFlows, SignedOutNothingIsAsked) {
    start();
    addEngine("1.4.0");
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    hub::Hub hub = makeHub();
    EXPECT_EQ(failureOf([&] { hub.checkoutCloudProject(kGame, "Copy", 0, ""); }), "Sign in to Korvel Cloud first");
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(runs().empty());
}

// Covers both ways to connect in one sequence, with the run count as a running check: 1 after
// Orbit, still 1 after Comet's refusals, 2 once Comet is connected and still 2 after Nova is
// refused.
TEST_F(CloudFlows, ConnectingSendsTheIdOrTheNewNameAndRefusesConnectedProjects) {
    start();
    // The fake editor answers a new connection with kOther, which leaves kGame free for Comet
    // below.
    addEngine("1.4.0", Json{{"cloud", Json{{"newId", kOther}}}});
    hub::Hub hub = makeHub();
    const fs::path orbit = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    // With id and name both empty the project's own name, Orbit, is sent for the new Cloud
    // project.
    const hub::Project connected = hub::cloudConnect(hub, orbit, "", "");
    EXPECT_EQ(runs().back().second,
              (Args{"--cloud-connect-new", "Orbit", orbit.string(), "--origin", server->origin()}));
    EXPECT_EQ(connected.cloudId, kOther);
    EXPECT_EQ(failureOf([&] { hub::cloudConnect(hub, orbit, kGame, ""); }),
              "Project already connected. Disconnect before switching projects.");

    const fs::path comet = korvel::testing::writeProject(root / "Comet", "Comet", 3, "1.4.0");
    // Giving an id together with a name is ambiguous, and "game" is no UUID; both get the same
    // refusal.
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{kGame, "Comet"}, {"game", ""}}) {
        EXPECT_EQ(failureOf([&] { hub::cloudConnect(hub, comet, id, name); }),
                  "Choose a new project name or an existing cloud project UUID");
    }
    {
        // Only connecting to an id reserves the project.
        const hub::ProjectReservation held = hub::reserveProject(server->origin(), kGame);
        EXPECT_EQ(failureOf([&] { hub::cloudConnect(hub, comet, kGame, ""); }), "This project is already opening.");
        EXPECT_EQ(runs().size(), 1u);
    }
    hub::cloudConnect(hub, comet, kGame, "");
    EXPECT_EQ(runs().back().second, (Args{"--cloud-connect", kGame, comet.string(), "--origin", server->origin()}));
    EXPECT_EQ(firstInHistory(hub), comet.string());

    const fs::path nova = korvel::testing::writeProject(root / "Nova", "Nova", 3, "1.4.0");
    // Comet holds the link to kGame by now, so a second local project may not take it, and the
    // message points to Comet's file.
    EXPECT_EQ(failureOf([&] { hub::cloudConnect(hub, nova, kGame, ""); }),
              "This Cloud project is already linked. Open " + comet.string());
    EXPECT_EQ(runs().size(), 2u);
    // The hub itself asks the server nothing while connecting; the id, name and origin go to the
    // editor instead.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudFlows, DisconnectingNeedsTheConnectedId) {
    start();
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const fs::path file = connectedProject("Orbit", kGame, server->origin());
    const hub::Project project = hub.readProject(file);
    // The caller has to repeat the id the project is connected to. A different id and an empty one
    // are both refused before any editor starts.
    for (const std::string& id : {std::string(kOther), std::string("")}) {
        EXPECT_EQ(failureOf([&] { hub::cloudDisconnect(hub, project, id); }),
                  "Check the connected project UUID before disconnecting");
    }
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(hub::cloudDisconnect(hub, project, kGame).cloudId.empty());
    // Unlike the connect commands, this one carries no --origin.
    EXPECT_EQ(runs().back().second, (Args{"--cloud-disconnect", kGame, file.string()}));
}

// Three copies fail the server and author check: one linked to another server, one marked as a
// viewer's, one whose marker is gone. A project that was never connected gets its own message.
// None of them causes a request.
TEST_F(CloudFlows, GettingTheLatestDraftNeedsAnAuthorsCopyOfThisServer) {
    start("owner", Json("1.5.0"));
    addEngine("1.4.0");
    addEngine("1.5.0", Json{{"cloud", Json{{"revision", 6}}}});
    hub::Hub hub = makeHub();
    const fs::path other = connectedProject("Elsewhere", kGame, "https://other.example.test");
    const hub::Project elsewhere = hub.readProject(other);
    EXPECT_EQ(elsewhere.endpoint, "Other cloud server");
    const fs::path viewed = korvel::testing::writeProject(root / "Viewed", "Viewed", 3, "1.4.0");
    korvel::testing::writeMarker(root / "Viewed", korvel::testing::cloudMarker(kGame, 4, 4, true, server->origin()));
    // A record still naming the project after its copy on disk was detached.
    hub::Project detached = hub.readProject(connectedProject("Detached", kGame, server->origin()));
    // The marker is deleted after the record was read, so the refusal can only come from looking
    // at the disk again.
    fs::remove(root / "Detached" / ".korvel" / "project.remote.json");
    for (const hub::Project& copy : {elsewhere, hub.readProject(viewed), detached}) {
        EXPECT_EQ(failureOf([&] { hub::cloudPull(hub, copy); }),
                  "Check the Cloud server and author working copy before updating");
    }
    hub::Project local = hub.readProject(korvel::testing::writeProject(root / "Local"));
    EXPECT_EQ(failureOf([&] { hub::cloudPull(hub, local); }), "Connect the project to Cloud first");
    EXPECT_TRUE(server->requests().empty());

    const fs::path file = connectedProject("Orbit", kGame, server->origin());
    const hub::Project pulled = hub::cloudPull(hub, hub.readProject(file));
    // The draft's engine, 1.5.0, does the update, although the local project names 1.4.0 and the
    // default is 1.4.0 too.
    EXPECT_EQ(runs(), (std::vector<std::pair<std::string, Args>>{
                          {"1.5.0", {"--cloud-pull", kGame, file.string(), "--origin", server->origin()}}}));
    EXPECT_EQ(pulled.revision, 6);
    EXPECT_EQ(targets(), (std::vector<std::string>{kManifest}));
}

// Saving goes by the version in the local project, 1.4.0, not by the default 1.2.0, and needs no
// manifest from the server.
TEST_F(CloudFlows, SavingADraftUsesThePinnedEngineAndRereadsTheProject) {
    start();
    addEngine("1.2.0");
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const fs::path file = connectedProject("Orbit", kGame, server->origin());
    const hub::Project project = hub.readProject(file);
    hub::cloudSaveDraft(hub, project);
    EXPECT_EQ(runs(), (std::vector<std::pair<std::string, Args>>{
                          {"1.4.0", {"--save-draft", file.string(), "--id", kGame, "--origin", server->origin()}}}));
    EXPECT_EQ(firstInHistory(hub), file.string());
    // The record in memory is still complete, but the file is checked again before the editor
    // starts, so the run count stays at 1.
    fs::remove(file);
    EXPECT_EQ(failureOf([&] { hub::cloudSaveDraft(hub, project); }), "Select an existing .korvelproj");
    EXPECT_EQ(runs().size(), 1u);
    EXPECT_TRUE(server->requests().empty());
}
