// korvel cloud's project flows against the fake Cloud server and the fake editor: the editor's
// command lines, what korvel prints in text and JSON, and the editor's exit code passed on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/hub.h"
#include "tests/cli/korvel_cloud.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/package_fixture.h"
#include "tests/support/project_folder.h"
#include "tests/support/pty_console.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr const char* kToken = "flow-token.AZaz09";
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
// The id the fake editor hands out when it connects a project as new, distinct from kGame so the
// two cannot be confused.
constexpr const char* kNew = "fedcba98-7654-3210-fedc-ba9876543210";

// Runs korvel's project commands from end to end: korvel picks the engine, starts its fake editor,
// and the editor logs its arguments to runs.log. Tests compare that log with what korvel printed.
// By default engine 1.4.0 is registered; offerEngineOnly() moves it to the catalog to bring about
// a missing version.
class KorvelCloudFlows : public KorvelCloud {
protected:
    // Game at draft 9 on the server, its manifest naming engine 1.4.0, whose editor acts on
    // Cloud command lines (and does what `editor` adds).
    void SetUp() override {
        // Must come first: the base SetUp clears KORVEL_CLOUD_TOKEN, which is set again below.
        KorvelCloud::SetUp();
        // The manifest ties the draft to engine 1.4.0, so a checkout, which has no local project
        // to ask, still knows which editor to run.
        start(cloudAccountState(Json{{"id", kGame},
                                     {"name", "Game"},
                                     {"role", "owner"},
                                     {"revision", 9},
                                     {"manifest", Json{{"engine", "1.4.0"}, {"revision", 9}, {"viewer", false}}}},
                                kToken));
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
        useEditor(Json::Object{});
    }

    // Can be called again in a test to replace the editor's behaviour. The parameter is a copy,
    // because the Cloud answers are added to whatever the caller asked for.
    void useEditor(Json editor) {
        editor.member("cloud") = Json{{"newId", kNew}, {"revision", 9}};
        makeRunnableEngine(root / "engines" / "1.4.0", "1.4.0",
                           Json{{"log", (root / "runs.log").string()}, {"KorvelEditor", editor}});
        // Opened on the same program and storage folders as the korvel runs, so the registration
        // made here is what they find.
        hub::Hub hub(program, storage);
        hub.registerRuntime(root / "engines" / "1.4.0");
    }

    std::vector<Args> editorArguments() const {
        std::vector<Args> found;
        // Only the arguments are kept; the first half of each logged run is dropped.
        for (const EditorRun& run : editorRuns(root / "runs.log")) found.push_back(run.second);
        return found;
    }

    // Engine 1.4.0 only in the release catalog, its editor acting on Cloud command lines.
    void offerEngineOnly() {
        hub::Hub hub(program, storage);
        // The engine is taken off the Hub's list and then deleted from disk, so the catalog is the
        // only place left to get 1.4.0.
        hub.forgetRuntime(root / "engines" / "1.4.0");
        fs::remove_all(root / "engines");
        // The behaviour travels inside the package as fake-engine.json, so the editor installed
        // from the catalog logs to the same runs.log.
        const Json behaviour{{"log", (root / "runs.log").string()},
                             {"KorvelEditor", Json{{"cloud", Json{{"revision", 9}}}}}};
        buildPackages(
            catalog(),
            {Json{{"version", "1.4.0"},
                  {"files",
                   Json::Array{Json{{"path", "fake-engine.json"}, {"text", behaviour.dump()}},
                               Json{{"path", "KorvelEditor"},
                                    {"source", (fs::path(KORVEL_TOOLS_DIR) / "engine" / "KorvelEditor").string()}}}}}});
        // Set last, once the catalog file has been built.
        hub.setFeed(catalog().string());
    }
    fs::path catalog() const { return root / "cat" / "catalog.json"; }
    // Looks in the Hub's own versions folder, where catalog installs land; the engine registered
    // by useEditor lies elsewhere and does not count.
    bool installed() const { return fs::exists(storage / "versions" / "1.4.0"); }

    // A local project, not connected.
    fs::path localProject(const std::string& name) { return writeProject(root / name, name, 3, "1.4.0"); }
};

TEST_F(KorvelCloudFlows, CheckoutTakesARevisionWithLeadingZerosAndPrintsTheCopy) {
    // Leading zeros are accepted and the number is passed on in plain form: 007 reaches the editor
    // as 7.
    const KorvelRun old = run({"cloud", "checkout", kGame, "Old", "--revision", "007"});
    // The folder is named by the command, but the project file inside is named after the Cloud
    // project, Game.
    const fs::path oldCopy = root / "Old" / "Game.korvelproj";
    EXPECT_EQ(old.output, "Checked out " + oldCopy.string() + "\n");
    EXPECT_EQ(old.exitCode, 0) << old.errors;
    const KorvelRun latest = run({"cloud", "checkout", "--json", kGame, "Latest"});
    EXPECT_EQ(latest.exitCode, 0) << latest.errors;
    const Json copy = Json::parse(latest.output);
    EXPECT_EQ(copy.at("file").asString(), (root / "Latest" / "Game.korvelproj").string());
    EXPECT_EQ(copy.at("cloudId").asString(), kGame);
    // The checkout of an older revision is followed by a disconnect of the copy, while the latest
    // one stays connected; that is why two commands lead to three editor runs.
    EXPECT_EQ(editorArguments(),
              (std::vector<Args>{
                  {"--cloud-checkout", kGame, (root / "Old").string(), "--revision", "7", "--origin", server->origin()},
                  {"--cloud-disconnect", kGame, oldCopy.string()},
                  {"--cloud-checkout", kGame, (root / "Latest").string(), "--origin", server->origin()}}));
}

TEST_F(KorvelCloudFlows, ConnectSaveAndDisconnectWorkOnTheProjectsOwnCloudProject) {
    const fs::path orbit = localProject("Orbit");
    // The project is given by its folder here and by its name later; the editor receives the full
    // path of the project file each time.
    const KorvelRun connected = run({"cloud", "connect", orbit.parent_path().string()});
    EXPECT_EQ(connected.output, std::string(kNew) + "\n");
    EXPECT_EQ(connected.exitCode, 0) << connected.errors;
    // Now in the Hub's list, the project is found by its name.
    const KorvelRun saved = run({"cloud", "save", "orbit", "--json"});
    EXPECT_EQ(saved.exitCode, 0) << saved.errors;
    EXPECT_EQ(Json::parse(saved.output).at("file").asString(), orbit.string());
    const KorvelRun disconnected = run({"cloud", "disconnect", "Orbit"});
    EXPECT_EQ(disconnected.output, "Disconnected " + orbit.string() + "\n");
    EXPECT_EQ(disconnected.exitCode, 0) << disconnected.errors;
    // The save and disconnect commands named no id: kNew comes from the link made by connect. Only
    // the disconnect goes without an origin.
    EXPECT_EQ(editorArguments(),
              (std::vector<Args>{{"--cloud-connect-new", "Orbit", orbit.string(), "--origin", server->origin()},
                                 {"--save-draft", orbit.string(), "--id", kNew, "--origin", server->origin()},
                                 {"--cloud-disconnect", kNew, orbit.string()}}));
}

TEST_F(KorvelCloudFlows, PullPrintsTheNewDraft) {
    const fs::path orbit = localProject("Orbit");
    // Connects the local project to kGame on this test's server, so pull needs no id on its
    // command line.
    writeMarker(root / "Orbit", cloudMarker(kGame, 4, 0, false, server->origin()));
    const KorvelRun pulled = run({"cloud", "pull", orbit.string()});
    EXPECT_EQ(pulled.output, "Draft 9\n");
    EXPECT_EQ(pulled.exitCode, 0) << pulled.errors;
    const KorvelRun again = run({"cloud", "pull", "--json", orbit.string()});
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    // The 9 is the revision the fixture gives to both the server and the fake editor.
    EXPECT_EQ(Json::parse(again.output).at("revision").asInt(), 9);
    EXPECT_EQ(editorArguments().back(), (Args{"--cloud-pull", kGame, orbit.string(), "--origin", server->origin()}));
}

TEST_F(KorvelCloudFlows, UploadAndPublishRunTheEditorOnKorvelsStreamsAndEndWithItsCode) {
    // 3 is neither of korvel's own failure codes, 1 and 2, so seeing it shows that the editor's
    // code was passed on.
    useEditor(Json{{"exit", 3}, {"stdout", "editor says hi\n"}});
    const fs::path orbit = localProject("Orbit");
    const KorvelRun unconnected = run({"cloud", "publish", orbit.string()});
    EXPECT_EQ(unconnected.errors, "korvel: Connect the project to Cloud first. Run 'korvel help' for usage.\n");
    EXPECT_EQ(unconnected.exitCode, 2);
    // The refusal comes before an editor is started, so the log is still empty.
    EXPECT_TRUE(editorArguments().empty());

    // Upload names its Cloud project itself and therefore works on a project that is not connected
    // yet.
    const KorvelRun uploaded = run({"cloud", "upload", kGame, orbit.string()});
    EXPECT_EQ(uploaded.output, "editor says hi\n");
    EXPECT_EQ(uploaded.exitCode, 3);
    // Publish takes its id from this marker, which is what the refused attempt above lacked.
    writeMarker(root / "Orbit", cloudMarker(kGame, 4, 0, false, server->origin()));
    const KorvelRun published = run({"cloud", "publish", orbit.string()});
    EXPECT_EQ(published.exitCode, 3);
    EXPECT_EQ(editorArguments(),
              (std::vector<Args>{{"--cloud-upload", kGame, orbit.string(), "--origin", server->origin()},
                                 {"--publish-draft", orbit.string(), "--id", kGame, "--origin", server->origin()}}));
}

TEST_F(KorvelCloudFlows, AMissingDraftEngineIsAnsweredInJsonOrInstalledWhenAllowed) {
    offerEngineOnly();
    const KorvelRun refused = run({"cloud", "checkout", kGame, "Copy", "--json"});
    EXPECT_EQ(refused.exitCode, 1);
    // In JSON mode the failure is an answer on stdout; stderr stays empty so that scripts have one
    // place to read.
    EXPECT_EQ(refused.errors, "");
    EXPECT_EQ(
        refused.output,
        R"({"error":"Run 'korvel install 1.4.0' and retry the command.","kind":"missing_version","version":"1.4.0"})"
        "\n");
    EXPECT_FALSE(installed());
    // The engine is checked for before the target folder is created, so a refusal leaves nothing
    // behind and the same name can be used again below.
    EXPECT_FALSE(fs::exists(root / "Copy"));

    const KorvelRun allowed = run({"cloud", "checkout", kGame, "Copy", "--json", "--install-missing"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.errors;
    EXPECT_EQ(Json::parse(allowed.output).at("file").asString(), (root / "Copy" / "Game.korvelproj").string());
    EXPECT_TRUE(installed());
}

TEST_F(KorvelCloudFlows, PullOffersTheMissingEngineOnTheConsoleOnly) {
    offerEngineOnly();
    const fs::path orbit = localProject("Orbit");
    writeMarker(root / "Orbit", cloudMarker(kGame, 4, 0, false, server->origin()));
    const std::string retry = "korvel: Run 'korvel install 1.4.0' and retry the command.\n";
    // The "y" is piped in, and piped input does not count as consent: no question is asked and the
    // command fails with the retry hint.
    const KorvelRun piped = run({"cloud", "pull", orbit.string()}, "y\n");
    EXPECT_EQ(piped.errors, retry);
    EXPECT_EQ(piped.exitCode, 1);
    const std::string prompt = "Install Korvel Engine 1.4.0 from " + catalog().string() + " and continue? [y/N] ";
    {
        PtyConsole console;
        console.type("n\n");
        EXPECT_EQ(runOnConsole({"cloud", "pull", orbit.string()}).exitCode, 1);
        // The terminal turns a newline into carriage return and newline, so the last character of
        // the message is replaced to match.
        EXPECT_EQ(console.shown(), prompt + retry.substr(0, retry.size() - 1) + "\r\n");
    }
    // Confirms that the refusal installed nothing, so the agreed run below really has to ask
    // again.
    EXPECT_FALSE(installed());
    PtyConsole console;
    console.type("y\n");
    const KorvelRun agreed = runOnConsole({"cloud", "pull", orbit.string()});
    EXPECT_EQ(agreed.output, "Draft 9\n");
    EXPECT_EQ(agreed.exitCode, 0);
    // The result goes to the run's captured output, leaving just the question on the console.
    EXPECT_EQ(console.shown(), prompt);
    EXPECT_TRUE(installed());
}

}  // namespace
}  // namespace korvel::testing
