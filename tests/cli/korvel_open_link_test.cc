// The built korvel opening project links: a Cloud link whose draft needs an engine that is not
// installed offers the install on the terminal (or declines without one), installs it from the
// local catalog and opens the download; a Git link is resolved by the editor and never offers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/hub.h"
#include "tests/cli/command_fixture.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/package_fixture.h"
#include "tests/support/project_folder.h"
#include "tests/support/pty_console.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Opens Cloud and Git links with korvel while the dialogs, the Cloud server and the editor are
// fakes that record what reaches them. SetUp leaves engine 1.4.0 in the catalog but not installed,
// so opening the Cloud link has to offer an install first. Tests with a terminal create a
// PtyConsole before runOnConsole, because korvel then takes over this process's standard input and
// errors. The outcome is read from the terminal text, the exit code, the dialogs shown, the editor
// runs and the storage folder.
constexpr const char* kToken = "link-token.AZaz09";
// The same id stands in the link, in the server's project and in the marker of the local copy;
// korvel could not match them otherwise.
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
const std::string kCloudLink = std::string("korvel-project://cloud/") + kGame;
const std::string kGitLink = "korvel-project://open?repo=https://git.example.test/team/orbit.git";
// Kept without a line break, since it shows as "\r\n" on a terminal and as "\n" in a file.
const std::string kRetry = "korvel: Run 'korvel install 1.4.0' and retry the command.";

class KorvelOpenLink : public KorvelCommandTest {
protected:
    // The base class comes first because everything here is placed under its root. The server has
    // to run before its origin can go into the environment that korvel inherits.
    void SetUp() override {
        KorvelCommandTest::SetUp();
        zenity.emplace(root / "bin");
        // The latest draft of the Cloud project was made with engine 1.4.0, which only the
        // catalog has.
        const Json project{{"id", kGame},
                           {"name", "Game"},
                           {"role", "owner"},
                           {"revision", 5},
                           {"manifest", Json{{"engine", "1.4.0"}, {"revision", 5}, {"viewer", false}}}};
        server.emplace(root / "cloud", nullptr, CloudRules{}, cloudAccountState(project, kToken));
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
        // The fake editor's settings travel inside the package, so the engine logs its runs as
        // soon as korvel has installed it.
        const Json behaviour{{"log", editorLog().string()}, {"KorvelEditor", Json{{"cloud", Json::Object{}}}}};
        Json::Array files{Json{{"path", "fake-engine.json"}, {"text", behaviour.dump()}}};
        for (const char* name : {"KorvelEditor", "KorvelWorkspace"}) {
            files.push_back(Json{{"path", name}, {"source", (fs::path(KORVEL_TOOLS_DIR) / "engine" / name).string()}});
        }
        buildPackages(catalog(), {Json{{"version", "1.4.0"}, {"files", std::move(files)}}});
        // Sets the feed in this process on the same program and storage folders that the korvel
        // child uses, so the child finds it.
        hub::Hub(program, storage).setFeed(catalog().string());
    }
    // Undoes SetUp in reverse: the fakes have their folders under root, so the base class is torn
    // down last.
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        ::unsetenv("KORVEL_CLOUD_URL");
        server.reset();
        zenity.reset();
        KorvelCommandTest::TearDown();
    }

    fs::path catalog() const { return root / "cat" / "catalog.json"; }
    std::string prompt() const {
        return "Install Korvel Engine 1.4.0 from " + catalog().string() + " and continue? [y/N] ";
    }

    bool installed() const { return fs::exists(storage / "versions" / "1.4.0"); }

    // The author's copy of the Cloud project at the latest draft, pinned to the missing engine.
    fs::path trustedCopy() const {
        // The 1.4.0 here is the engine the project asks for, which keeps the copy from opening
        // until that version is installed.
        const fs::path manifest = writeProject(root / "Mine", "Mine", 3, "1.4.0");
        // The marker carries the server's project id, revision 5 and origin, which is what ties
        // this folder to the link.
        writeMarker(root / "Mine", cloudMarker(kGame, 5, 0, false, server->origin()));
        hub::Hub(program, storage).track(manifest, false);
        return manifest;
    }

    // Both fakes are optional because they need root, which is ready once the base SetUp has run,
    // and because TearDown has to end them before the base class.
    std::optional<FakeZenity> zenity;
    std::optional<FakeCloud> server;
};

TEST_F(KorvelOpenLink, AnAcceptedOfferInstallsTheEngineAndOpensTheDownload) {
    const fs::path picked = root / "Picked";
    // The dialog reports success and prints the chosen folder with a line break, encoded as a JSON
    // string.
    zenity->answer(0, Json(picked.string() + "\n").dump());
    PtyConsole console;
    // Typed before korvel starts: the terminal holds the line until korvel asks.
    console.type("y\n");
    const KorvelRun result = runOnConsole({"open", kCloudLink});
    EXPECT_EQ(console.shown(), prompt());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(installed());
    // The new engine first downloads the project into the picked folder and then opens it. The
    // file is named after the server's project, "Game".
    EXPECT_EQ(
        editorRunsAfter(2),
        (std::vector<EditorRun>{{"1.4.0", {"--cloud-checkout", kGame, picked.string(), "--origin", server->origin()}},
                                {"1.4.0", {"--project", (picked / "Game.korvelproj").string()}}}));
    // The one dialog is the folder picker; the install question was asked on the terminal.
    EXPECT_EQ(zenity->runs().size(), 1u);
}

TEST_F(KorvelOpenLink, ADeclinedOfferNamesTheInstallCommandAndChangesNothing) {
    // Comparing the whole storage folder also catches a partial download or a changed setting,
    // which installed() would miss.
    const FolderSnapshot before = snapshotFolder(storage);
    PtyConsole console;
    console.type("n\n");
    const KorvelRun result = runOnConsole({"open", kCloudLink});
    EXPECT_EQ(console.shown(), prompt() + kRetry + "\r\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(snapshotFolder(storage), before);
    EXPECT_TRUE(zenity->runs().empty());
    EXPECT_TRUE(editorRuns(editorLog()).empty());
}

TEST_F(KorvelOpenLink, WithoutATerminalTheOfferIsDeclinedUnasked) {
    const FolderSnapshot before = snapshotFolder(storage);
    // The "y" is there to be read, but from a file and not a terminal, so it must not count as
    // consent. The errors hold no prompt either.
    const KorvelRun result = run({"open", kCloudLink}, "y\n");
    EXPECT_EQ(result.errors, kRetry + "\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(snapshotFolder(storage), before);
    EXPECT_TRUE(editorRuns(editorLog()).empty());
}

TEST_F(KorvelOpenLink, JsonAndOfflineRequestsOfALinkAreRefusedBeforeAnyOffer) {
    const struct {
        Args arguments;
        std::string message;
    } cases[] = {
        {{"open", kCloudLink, "--json"}, "Use open --json with --dry-run"},
        {{"open", "--dry-run", kCloudLink, "--json"}, "A dry run requires a local project"},
        {{"open", kCloudLink, "--dry-run"}, "A dry run requires a local project"},
        {{"open", kCloudLink, "--dry-run", "--offline"}, "Use a local project for offline mode"},
        {{"open", "--offline", kGitLink}, "Use a local project for offline mode"},
    };
    for (const auto& c : cases) {
        PtyConsole console;
        const KorvelRun result = runOnConsole(c.arguments);
        EXPECT_EQ(console.shown(), "korvel: " + c.message + ". Run 'korvel help' for usage.\r\n") << c.message;
        // Wrong usage ends with 2, unlike a declined offer, which ends with 1.
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_EQ(result.output, "") << c.message;
    }
    EXPECT_FALSE(installed());
    EXPECT_TRUE(zenity->runs().empty());
}

TEST_F(KorvelOpenLink, ATrustedCopyPinnedToTheMissingEngineOpensAfterTheInstallWithoutASecondQuestion) {
    const fs::path manifest = trustedCopy();
    // Status 0 with no text is a yes to the question whether to trust the copy.
    zenity->answer(0);
    PtyConsole console;
    console.type("y\n");
    const KorvelRun result = runOnConsole({"open", kCloudLink});
    EXPECT_EQ(console.shown(), prompt());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(zenity->runs().size(), 1u);
    // A single run with the existing manifest: the copy is opened in place and nothing is checked
    // out.
    EXPECT_EQ(editorRunsAfter(1), (std::vector<EditorRun>{{"1.4.0", {"--project", manifest.string()}}}));
}

TEST_F(KorvelOpenLink, APromptThatCannotBeShownSaysSoWhereACancelledOneEndsQuietlyWithTwo) {
    const fs::path engine = root / "engines" / "1.4.0";
    makeRunnableEngine(engine, "1.4.0", Json{{"log", editorLog().string()}, {"KorvelEditor", Json{{"cloud", Json::Object{}}}}});
    // With 1.4.0 registered there is no install to offer, so the dialog is the first thing korvel
    // needs.
    hub::Hub(program, storage).registerRuntime(engine);
    struct Case {
        bool display;
        int exitCode;
        std::string answer;
        std::string errors;
        int ending;
    };
    const std::string picker = "korvel: Cannot show the file picker\n";
    const std::string question = "korvel: Cannot show the question dialog\n";
    // In turn: no display, a dialog that fails with status 5, a picked path that is not absolute,
    // and a cancelled dialog. The first three are errors with exit code 1; cancelling prints
    // nothing and ends with 2.
    const Case cases[] = {
        {false, 0, (root / "Picked").string() + "\n", picker, 1},
        {true, 5, (root / "Picked").string() + "\n", picker, 1},
        {true, 0, "Picked\n", picker, 1},
        {true, 1, "", "", 2},
    };
    for (const Case& c : cases) {
        c.display ? ::setenv("DISPLAY", ":77", 1) : ::unsetenv("DISPLAY");
        zenity->answer(c.exitCode, Json(c.answer).dump());
        const KorvelRun result = run({"open", kCloudLink});
        EXPECT_EQ(result.errors, c.errors) << c.exitCode << c.answer;
        EXPECT_EQ(result.exitCode, c.ending) << c.exitCode << c.answer;
        EXPECT_EQ(result.output, "");
    }
    // The same for the question that trusts a copy already here, where an answer is a status.
    trustedCopy();
    // The relative path is left out, because its status 0 would be a yes to this question. Each
    // case is copied so that its message can be replaced.
    for (Case c : {cases[0], cases[1], cases[3]}) {
        if (c.errors == picker) c.errors = question;
        c.display ? ::setenv("DISPLAY", ":77", 1) : ::unsetenv("DISPLAY");
        zenity->answer(c.exitCode, Json(c.answer).dump());
        const KorvelRun result = run({"open", kCloudLink});
        EXPECT_EQ(result.errors, c.errors) << c.exitCode << c.answer;
        EXPECT_EQ(result.exitCode, c.ending) << c.exitCode << c.answer;
    }
    // Without a display the dialog program is never started, so the first loop adds three runs and
    // the second two.
    EXPECT_EQ(zenity->runs().size(), 5u);
    EXPECT_TRUE(editorRuns(editorLog()).empty());
}

TEST_F(KorvelOpenLink, AGitLinkIsOpenedWithoutAnyOfferAndACancelledOneEndsWithTwo) {
    const fs::path orbit = writeProject(root / "Orbit", "Orbit");
    const fs::path engine = root / "engines" / "1.2.0";
    // This editor answers the request to resolve a link with the Orbit manifest.
    makeRunnableEngine(engine, "1.2.0",
                       Json{{"log", editorLog().string()}, {"KorvelEditor", Json{{"result", orbit.string()}}}});
    hub::Hub(program, storage).registerRuntime(engine);
    const KorvelRun opened = run({"open", kGitLink});
    EXPECT_EQ(opened.errors, "");
    EXPECT_EQ(opened.exitCode, 0);
    // One run resolves the link and one opens the project it led to.
    const std::vector<EditorRun> runs = editorRunsAfter(2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].second.at(0), "--resolve-project-link");
    EXPECT_EQ(runs[1], (EditorRun{"1.2.0", {"--project", orbit.string()}}));

    // The project the link leads to needs the engine only the catalog has: no offer for it.
    writeText(root / "Orbit" / "KorvelVersion.txt", "1.4.0\n");
    PtyConsole console;
    // Run on a terminal so that an offer could appear; without one, its absence would prove
    // nothing.
    const KorvelRun missing = runOnConsole({"open", kGitLink});
    EXPECT_EQ(missing.exitCode, 1);
    const std::string shown = console.shown();
    EXPECT_TRUE(shown.starts_with("korvel: ")) << shown;
    EXPECT_EQ(shown.find("Install Korvel Engine"), std::string::npos) << shown;
    EXPECT_FALSE(installed());

    // Replaces the registered engine in place. The editor still names the project but exits with
    // 2, so the status must decide.
    makeRunnableEngine(
        engine, "1.2.0",
        Json{{"log", editorLog().string()}, {"KorvelEditor", Json{{"exit", 2}, {"result", orbit.string()}}}});
    const KorvelRun cancelled = run({"open", kGitLink});
    // The project still asks for 1.4.0, so going on to open it would have ended with 1 and a
    // message, as above.
    EXPECT_EQ(cancelled.exitCode, 2);
    EXPECT_EQ(cancelled.errors, "");
    EXPECT_EQ(cancelled.output, "");
}

}  // namespace
}  // namespace korvel::testing
