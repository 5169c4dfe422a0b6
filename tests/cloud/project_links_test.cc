// Opening project links against the fake editor, the fake Cloud server and a fake zenity: what
// the editor is asked, what the user is asked, what is tracked and what is left behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cloud/project_links.h"
#include "opening/project_reservation.h"
#include "core/missing_version.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/keyring_home.h"
#include "tests/support/project_folder.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using Args = std::vector<std::string>;

constexpr const char* kToken = "link-token.AZaz09";
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
const std::string kGitLink = "korvel-project://open?repo=https://git.example.test/team/orbit.git";
const std::string kCloudLink = std::string("korvel-project://cloud/") + kGame;

// Keeps the picker, the server and the engines under one temporary root. A test that needs Cloud
// calls startCloud() first, because trackedCopy() and reservationFree() read the server's origin.
class ProjectLinks : public korvel::testing::KeyringHome {
protected:
    void SetUp() override {
        KeyringHome::SetUp();
        fs::create_directories(root / "program");
        // Relative paths now resolve inside the temporary root, not in the folder the tests were
        // started from.
        fs::current_path(root);
        // Comes after the base SetUp, which provides root. TearDown undoes the two in reverse
        // order.
        zenity.emplace(root / "bin");
    }
    void TearDown() override {
        zenity.reset();
        KeyringHome::TearDown();
    }

    // The server holds kGame, named "Game", at the latest draft 5 made with engine 1.4.0.
    void startCloud() {
        // Draft 5 is the number the local copies are measured against, and the manifest's engine
        // is the one a download asks for when the link names no version.
        const Json project{{"id", kGame},
                           {"name", "Game"},
                           {"role", "owner"},
                           {"revision", 5},
                           {"manifest", Json{{"engine", "1.4.0"}, {"revision", 5}, {"viewer", false}}}};
        server.emplace(root / "cloud", nullptr, korvel::testing::CloudRules{},
                       korvel::testing::cloudAccountState(project, kToken));
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    }

    // Hubs share nothing but the folders on disk. A helper can therefore register or track through
    // a short-lived hub, and one made afterwards finds the result in storage.
    hub::Hub makeHub() { return hub::Hub(root / "program", root / "storage"); }

    // A ready engine whose editor does what `editor` says; the first added is the default.
    void addEngine(const std::string& version, const Json& editor) {
        // Adding a version again writes to the same folder, which is how a test gives an installed
        // editor new behaviour.
        const fs::path folder = root / "engines" / version;
        korvel::testing::makeRunnableEngine(folder, version,
                                            Json{{"log", (root / "runs.log").string()}, {"KorvelEditor", editor}});
        hub::Hub hub = makeHub();
        hub.registerRuntime(folder);
        // The count is 1 after the first registration and higher once a second version is added,
        // so later versions leave the default alone.
        if (hub.runtimes().size() == 1) hub.setDefault(folder);
    }

    // Each editor run as its engine's version and its arguments, oldest first.
    std::vector<std::pair<std::string, Args>> runs() const { return korvel::testing::editorRuns(root / "runs.log"); }

    // Whatever the flow left in the storage folder besides the settings.
    std::vector<std::string> leftInStorage() const {
        std::vector<std::string> names;
        // Iterating over a missing folder would throw, and a flow that stopped early may not have
        // created it.
        if (!fs::exists(root / "storage")) return names;
        for (const auto& entry : fs::directory_iterator(root / "storage")) {
            if (entry.path().filename().string().starts_with("resolve-")) names.push_back(entry.path().string());
        }
        return names;
    }

    // A folder the user chose, holding an author's copy of kGame at the draft, in the history.
    fs::path trackedCopy(int revision) {
        const fs::path manifest = korvel::testing::writeProject(root / "Mine", "Mine", 3, "1.4.0");
        // The marker makes the folder a copy of kGame, so it is written before the project is
        // tracked. A second call rewrites the same folder, which changes its draft number without
        // adding another copy.
        korvel::testing::writeMarker(root / "Mine",
                                     korvel::testing::cloudMarker(kGame, revision, 0, false, server->origin()));
        makeHub().track(manifest, false);
        return manifest;
    }

    // Tries to take the reservation itself, which fails while a flow still holds it. The temporary
    // is destroyed at the end of the statement, so asking does not keep the project reserved.
    bool reservationFree() const { return hub::reserveProject(server->origin(), kGame).holds(); }

    std::optional<korvel::testing::FakeZenity> zenity;
    std::optional<korvel::testing::FakeCloud> server;
};

TEST_F(ProjectLinks, AGitLinkIsResolvedByTheDefaultEditorAndItsResultFileRemoved) {
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit");
    addEngine("1.2.0", Json{{"result", manifest.string()}});
    // This editor would answer with a bad path. The requested version is 1.4.0, yet the default
    // 1.2.0 must do the resolving, so a wrong choice shows up at once.
    addEngine("1.4.0", Json{{"result", "/nowhere"}});
    hub::Hub hub = makeHub();
    const auto project = hub::openProjectLink(hub, kGitLink, "1.4.0", std::nullopt);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->file, manifest);
    const auto done = runs();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, "1.2.0");
    ASSERT_EQ(done[0].second.size(), 4u);
    // The first three arguments are fixed and compared together. The fourth holds a random name,
    // so its folder and prefix are checked apart.
    EXPECT_EQ(Args(done[0].second.begin(), done[0].second.begin() + 3),
              (Args{"--resolve-project-link", kGitLink, "--result"}));
    const fs::path result = done[0].second[3];
    EXPECT_EQ(result.parent_path(), root / "storage");
    EXPECT_TRUE(result.filename().string().starts_with("resolve-{")) << result;
    EXPECT_TRUE(leftInStorage().empty());
    // Reads the settings from disk again, so the entry below must have been saved and not just
    // held in memory.
    hub.reload();
    EXPECT_EQ(hub.settings().at("history").asArray().at(0).getString("file", ""), manifest.string());
}

TEST_F(ProjectLinks, ACancelledOrBadResolutionLeavesNoResultFile) {
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit");
    struct Case {
        Json editor;
        std::string outcome;
    };
    // Exit code 2 means the user cancelled, which gives no project and no error even though a good
    // result was written. Any other failure, here 3, reports the editor's own error text and
    // ignores the result. Success without a result file is treated like a bad result.
    const std::vector<Case> cases = {
        {Json{{"exit", 2}, {"result", manifest.string()}}, "none"},
        {Json{{"result", manifest.string() + "\n"}}, "The editor did not return a valid absolute project path"},
        {Json{{"exit", 3}, {"stderr", "Clone failed"}, {"result", manifest.string()}}, "Clone failed"},
        {Json::Object{}, "The editor did not return a valid absolute project path"},
    };
    for (const Case& c : cases) {
        addEngine("1.2.0", c.editor);
        hub::Hub hub = makeHub();
        std::string outcome;
        try {
            outcome = hub::openProjectLink(hub, kGitLink, "", std::nullopt) ? "project" : "none";
        } catch (const std::exception& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.outcome) << c.editor.dump();
        EXPECT_TRUE(leftInStorage().empty()) << c.editor.dump();
    }
}

TEST_F(ProjectLinks, BadLinksAndVersionsStartNothing) {
    addEngine("1.2.0", Json{{"result", "/nowhere"}});
    hub::Hub hub = makeHub();
    // "1.4" lacks its third part. The link is good, so the version alone is refused.
    EXPECT_EQ(failureOf([&] { hub::openProjectLink(hub, kGitLink, "1.4", std::nullopt); }),
              "Expected an exact Korvel version");
    EXPECT_EQ(failureOf([&] { hub::openProjectLink(hub, kGitLink + " ", "", std::nullopt); }),
              "Expected a Korvel project link without credentials");
    EXPECT_EQ(failureOf([&] { hub::openProjectLink(hub, kCloudLink + "/", "", std::nullopt); }),
              "Expected a Korvel project link without credentials");
    // The editor was ready to run, so an empty log shows that the checks come before any process
    // is started.
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(leftInStorage().empty());
}

TEST_F(ProjectLinks, ACloudLinkWithoutACopyDownloadsIntoThePickedFolder) {
    startCloud();
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    // zenity prints the chosen path followed by a newline, and the fake takes its output as a JSON
    // string.
    zenity->answer(0, Json((root / "Picked").string() + "\n").dump());
    hub::Hub hub = makeHub();
    const auto project = hub::openProjectLink(hub, kCloudLink, "", std::nullopt);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->file, root / "Picked" / "Game.korvelproj");
    EXPECT_EQ(project->cloudId, kGame);
    // The title names the server, so the user can see where the project comes from, and the
    // suggested folder name is the project's own.
    EXPECT_EQ(zenity->runs(),
              (std::vector<std::string>{
                  Json(Json::Array{Json("--file-selection"), Json("--save"),
                                   Json("--title=Open project from " + server->origin()), Json("--filename=Game")})
                      .dump()}));
    // The origin is passed on explicitly, so the editor downloads from the same server that Hub
    // asked.
    EXPECT_EQ(runs(),
              (std::vector<std::pair<std::string, Args>>{
                  {"1.4.0", {"--cloud-checkout", kGame, (root / "Picked").string(), "--origin", server->origin()}}}));
    EXPECT_TRUE(reservationFree());
}

TEST_F(ProjectLinks, CancellingThePickerDownloadsNothingAndFreesTheReservation) {
    startCloud();
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    // Exit code 1 is a cancelled dialog. It ends in an empty result, not an exception.
    zenity->answer(1);
    hub::Hub hub = makeHub();
    EXPECT_EQ(hub::openProjectLink(hub, kCloudLink, "", std::nullopt), std::nullopt);
    EXPECT_EQ(zenity->runs().size(), 1u);
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(reservationFree());
}

TEST_F(ProjectLinks, AnExistingCopyOpensOnlyWhenTheUserTrustsIt) {
    startCloud();
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    const fs::path manifest = trackedCopy(3);
    hub::Hub hub = makeHub();

    zenity->answer(1);
    EXPECT_EQ(hub::openProjectLink(hub, kCloudLink, "", std::nullopt), std::nullopt);
    EXPECT_TRUE(reservationFree());

    zenity->answer(0);
    const auto project = hub::openProjectLink(hub, kCloudLink, "", std::nullopt);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->file, manifest);
    // Still draft 3 while Cloud has 5: opening a copy does not update it.
    EXPECT_EQ(project->revision, 3);
    const std::string question =
        "Open this working copy in Korvel Editor?\n\n" + server->origin() + "\n" + manifest.string() +
        "\n\nThis copy is based on draft 3. Cloud has draft 5.\nUse Get latest from Cloud in Hub to update it "
        "separately.\n\nContinue only if you trust this project.";
    // With --no-markup a path or address is shown literally and cannot format the dialog, and
    // --default-cancel keeps a hasty Enter from granting trust.
    const std::string asked = Json(Json::Array{Json("--question"), Json("--no-markup"), Json("--default-cancel"),
                                               Json("--title=Korvel Cloud"), Json("--text=" + question)})
                                  .dump();
    // The refusal was not remembered: the second attempt asks the same question again.
    EXPECT_EQ(zenity->runs(), (std::vector<std::string>{asked, asked}));
    // openProjectLink hands back the project without starting its editor, so the log stays empty
    // even after consent.
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(reservationFree());
}

TEST_F(ProjectLinks, ATrustQuestionThatCannotBeShownFailsAndOpensNothing) {
    startCloud();
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    // The copy is up to date, and the question about trust is still required.
    trackedCopy(5);
    hub::Hub hub = makeHub();
    // Code 5 is neither consent nor cancellation. It must fail, not pass for the user's answer.
    zenity->answer(5);
    EXPECT_EQ(failureOf([&] { hub::openProjectLink(hub, kCloudLink, "", std::nullopt); }),
              "Cannot show the question dialog");
    ::unsetenv("DISPLAY");
    EXPECT_EQ(failureOf([&] { hub::openProjectLink(hub, kCloudLink, "", std::nullopt); }),
              "Cannot show the question dialog");
    // The count is still 1 after two attempts: without a display the second fails before zenity is
    // run.
    EXPECT_EQ(zenity->runs().size(), 1u);
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(reservationFree());
}

TEST_F(ProjectLinks, CopiesThatMustNotBeReusedAskNothing) {
    startCloud();
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    // A usable answer is ready, so a flow that wrongly went on to the picker would leave a run in
    // zenity's log.
    zenity->answer(0, Json((root / "Picked").string() + "\n").dump());
    trackedCopy(6);
    hub::Hub hub = makeHub();
    EXPECT_EQ(failureOf([&] { hub::openProjectLink(hub, kCloudLink, "", std::nullopt); }),
              "The local draft is newer than Cloud. Review it in Korvel Hub.");
    trackedCopy(4);
    EXPECT_EQ(failureOf([&] {
                  // An expected draft asks for a fresh download to be moved to another engine. An
                  // existing copy blocks that, even one at draft 4 that could otherwise be opened.
                  hub::openProjectLink(hub, kCloudLink, "1.5.0", hub::ExpectedDraft{"1.4.0", 5});
              }),
              "A working copy already exists. Choose its engine in Projects.");
    EXPECT_TRUE(zenity->runs().empty());
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(reservationFree());
}

TEST_F(ProjectLinks, AMissingEngineNamesTheCloudProject) {
    startCloud();
    addEngine("1.2.0", Json{{"cloud", Json::Object{}}});
    hub::Hub hub = makeHub();
    // Caught by type because the caller needs the version and project name from the exception, not
    // just its text.
    try {
        hub::openProjectLink(hub, kCloudLink, "", std::nullopt);
        FAIL() << "no MissingVersion";
    } catch (const hub::MissingVersion& missing) {
        // The installed default, 1.2.0, is not used as a substitute, and the empty zenity log
        // below shows that the engine is looked up before the user is asked for a folder.
        EXPECT_EQ(missing.version, "1.4.0");
        EXPECT_EQ(missing.projectName, "Game");
    }
    EXPECT_TRUE(zenity->runs().empty());
    EXPECT_TRUE(reservationFree());
}

TEST_F(ProjectLinks, ThePickedFolderMustBeANewAbsolutePath) {
    fs::create_directories(root / "Taken");
    // fs::exists follows links and reports false for this one, so a check with it alone would take
    // the name for free.
    fs::create_symlink(root / "nowhere", root / "Dangling");
    const Json record{{"id", kGame}, {"name", "Game"}};
    struct Case {
        int exitCode;
        std::string output;
        std::string outcome;
    };
    // Cancelling gives an empty path. A taken name has its own message so that the user can choose
    // again. Output that is relative or lacks zenity's final newline counts as a failed picker,
    // even when the exit code is 0.
    const std::vector<Case> cases = {
        {0, (root / "New").string() + "\n", (root / "New").string()},
        {1, "", ""},
        {0, (root / "Taken").string() + "\n", "That name is taken. Choose a new folder name."},
        {0, (root / "Dangling").string() + "\n", "That name is taken. Choose a new folder name."},
        {0, "New\n", "Cannot show the file picker"},
        {0, (root / "New").string(), "Cannot show the file picker"},
        {5, (root / "New").string() + "\n", "Cannot show the file picker"},
    };
    for (const Case& c : cases) {
        zenity->answer(c.exitCode, Json(c.output).dump());
        EXPECT_EQ(korvel::testing::outcomeOf([&] { return hub::chooseCloudFolder("https://a.test", record); }),
                  c.outcome)
            << c.output;
    }
}

TEST_F(ProjectLinks, AnExpectedDraftIsDownloadedWithItsEngineThenPinnedToTheNewerOne) {
    startCloud();
    const fs::path picked = root / "Picked";
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    // The download arrives as draft 5 pinned to 1.4.0, exactly what ExpectedDraft names. That
    // match permits the pin to be changed to 1.5.0.
    addEngine("1.5.0", Json{{"cloud", Json{{"revision", 5}}},
                            {"files", Json{{(picked / "KorvelVersion.txt").string(), "1.4.0\n"}}}});
    zenity->answer(0, Json(picked.string() + "\n").dump());
    hub::Hub hub = makeHub();
    const auto project = hub::openProjectLink(hub, kCloudLink, "1.5.0", hub::ExpectedDraft{"1.4.0", 5});
    ASSERT_TRUE(project);
    EXPECT_EQ(project->file, picked / "Game.korvelproj");
    EXPECT_EQ(project->version, "1.5.0");
    EXPECT_EQ(runs(), (std::vector<std::pair<std::string, Args>>{
                          {"1.5.0", {"--cloud-checkout", kGame, picked.string(), "--origin", server->origin()}}}));

    // A download whose draft or engine is not the expected one keeps the engine it came with.
    addEngine("1.5.0", Json{{"cloud", Json{{"revision", 5}}}});
    // A new folder is needed, since the first download would make "Picked" a taken name.
    zenity->answer(0, Json((root / "Second").string() + "\n").dump());
    // Without this the first download would count as an existing copy and the second attempt would
    // stop before downloading.
    fs::remove_all(picked);
    EXPECT_EQ(failureOf([&] {
                  hub::openProjectLink(hub, kCloudLink, "1.5.0", hub::ExpectedDraft{"1.4.0", 5});
              }),
              "The Cloud draft changed. The downloaded copy kept its original engine.");
    // The mismatch is found after the download, so the error leaves the copy on disk. No version
    // file is added to it, which shows that the pin was not written.
    EXPECT_TRUE(fs::exists(root / "Second" / "Game.korvelproj"));
    EXPECT_FALSE(fs::exists(root / "Second" / "KorvelVersion.txt"));
    EXPECT_TRUE(reservationFree());
}

}  // namespace
