// The local hub tools through the dispatch entry: what each answers, what it changes, and the
// kinds and texts of its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/missing_version.h"
#include "mcp/hub_tools.h"
#include "tests/mcp/hub_tool_fixture.h"
#include "tests/support/project_folder.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::writeFile;
using korvel::testing::writeProject;

// Calls the hub tools by name in the test's own process, with no server or session between. call()
// finds the tool's definition and passes it to callHubTool, which answers with a result document
// or with an object holding error and kind. A missing engine is different and leaves call() as an
// exception. Tests also change settings through their own makeHub() objects, and later calls see
// the change, so state passes between hubs through the storage folder that the fixture sets up
// afresh.
class HubTools : public korvel::testing::HubToolTest {};

// The whole answer of a failed call. Documents are compared in full, so a failure that carries
// more, like the pin conflict with its current version, must have that member added first.
Json failure(const std::string& error, const std::string& kind) { return Json{{"error", error}, {"kind", kind}}; }

TEST_F(HubTools, TrackFavoriteAndListAnswerTheProjectAsListed) {
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    // The project is given as a folder, but the answer names the manifest file in it.
    const Json tracked = call("hub_track", Json{{"project", (root / "Orbit").string()}});
    EXPECT_EQ(tracked.at("project").at("file").asString(), manifest.string());
    EXPECT_EQ(tracked.at("project").at("version").asString(), "1.2.0");
    EXPECT_FALSE(tracked.at("project").at("favorite").asBool());

    // The answer is read back from the list, so the new mark already shows.
    const Json favored = call("hub_favorite", Json{{"project", "Orbit"}, {"favorite", true}});
    EXPECT_TRUE(favored.at("project").at("favorite").asBool());
    EXPECT_EQ(favored.at("project").at("file").asString(), manifest.string());

    const Json listed = call("hub_projects");
    ASSERT_EQ(listed.at("projects").asArray().size(), 1u);
    // The whole entries are compared, so the answer to hub_favorite can't drift from what
    // hub_projects lists.
    EXPECT_EQ(listed.at("projects").asArray()[0], favored.at("project"));
    EXPECT_EQ(call("hub_favorite", Json{{"project", "Orbit"}, {"favorite", false}}).at("project").at("favorite"),
              Json(false));
}

TEST_F(HubTools, PinChangesOnlyWhatTheAgentSaw) {
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    writeProject(root / "Bare", "Bare");
    // The expected version matches the pin file, so the write goes ahead: 1.2.0 becomes 1.3.0.
    // Sending the same expectation again is the first conflict below.
    const Json pinned =
        call("hub_pin", Json{{"project", manifest.string()}, {"version", "1.3.0"}, {"expected", "1.2.0"}});
    EXPECT_EQ(pinned.at("project").at("version").asString(), "1.3.0");
    EXPECT_EQ(readText(root / "Orbit" / "KorvelVersion.txt"), "1.3.0\n");

    struct Case {
        std::string project;
        std::string expected;
        std::string current;
    };
    // Three ways to be out of date: the pin has moved on from 1.2.0 to 1.3.0, the caller believes
    // a pinned project has no pin, and the caller expects 1.0.0 where there is none.
    for (const Case& c : {Case{manifest.string(), "1.2.0", "1.3.0"}, Case{manifest.string(), "", "1.3.0"},
                          Case{(root / "Bare").string(), "1.0.0", ""}}) {
        SCOPED_TRACE(c.project + " " + c.expected);
        Json conflict = failure("The project pin changed. Review the current version before retrying.", "conflict");
        // The conflict reports the pin as it is now, empty for Bare, in the same form that the
        // expected argument takes.
        conflict.member("current") = c.current;
        EXPECT_EQ(call("hub_pin", Json{{"project", c.project}, {"version", "2.0.0"}, {"expected", c.expected}}),
                  conflict);
    }
    // The refused calls must leave the files alone as well: Orbit keeps 1.3.0, and Bare gets no
    // pin file.
    EXPECT_EQ(readText(root / "Orbit" / "KorvelVersion.txt"), "1.3.0\n");
    EXPECT_FALSE(fs::exists(root / "Bare" / "KorvelVersion.txt"));

    // The empty expectation stands for an unpinned project.
    EXPECT_EQ(call("hub_pin", Json{{"project", (root / "Bare").string()}, {"version", "2.0.0"}, {"expected", ""}})
                  .at("project")
                  .at("version"),
              Json("2.0.0"));
}

TEST_F(HubTools, ResolvePlansTheLaunchWithoutRunningOrRecording) {
    const fs::path engine = addEngine("1.2.0");
    addEngine("1.4.0");
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    // Taken once both engines are registered, so the comparison at the end covers the resolve
    // calls alone.
    const std::string before = settingsText();
    const Json plan = call("hub_resolve", Json{{"project", manifest.string()}});
    EXPECT_EQ(plan.at("version").asString(), "1.2.0");
    EXPECT_EQ(plan.at("exe").asString(), (engine / "KorvelEditor").string());
    EXPECT_EQ(plan.at("project").at("file").asString(), manifest.string());
    for (const char* key : {"args", "command", "cwd"}) EXPECT_TRUE(plan.contains(key)) << key;
    // The three keys of the loop plus version, exe and project make six, so a further member in
    // the plan fails here.
    EXPECT_EQ(plan.asObject().size(), 6u);
    // A version in the call wins over the pin: the project still says 1.2.0, but the plan is for
    // 1.4.0.
    EXPECT_EQ(call("hub_resolve", Json{{"project", manifest.string()}, {"version", "1.4.0"}}).at("version"),
              Json("1.4.0"));
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(settingsText(), before);
}

TEST_F(HubTools, AMissingEngineIsThrownOnForTheSession) {
    addEngine("1.2.0");
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "9.9.9");
    for (const char* tool : {"hub_resolve", "hub_open"}) {
        SCOPED_TRACE(tool);
        try {
            call(tool, Json{{"project", manifest.string()}});
            // Without this line a call that returned normally would pass the test unnoticed.
            ADD_FAILURE() << "no missing version";
        } catch (const hub::MissingVersion& missing) {
            // The exception carries the pinned version that no engine provides, and the test reads
            // it from there, not from a message.
            EXPECT_EQ(missing.version, "9.9.9");
        }
    }
    EXPECT_TRUE(runs().empty());
}

TEST_F(HubTools, OpenStartsTheEditorAndRecordsTheOpening) {
    addEngine("1.2.0");
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    const Json opened = call("hub_open", Json{{"project", manifest.string()}});
    EXPECT_GT(opened.at("project").at("opened").asInt(), 0);
    EXPECT_EQ(opened.at("project").at("file").asString(), manifest.string());
    // hub_open answers without waiting for the editor, so the log may still be empty here.
    // runsOnce polls it, and if nothing arrives in time the size check below fails.
    const auto done = runsOnce(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, "1.2.0");
}

TEST_F(HubTools, CreateAndCloneMakeNewProjectsThroughTheEditor) {
    // The test writes no project itself. The fake editor is set to create them, and both answers
    // depend on the manifest it leaves behind.
    addEngine("1.2.0", Json{{"createProject", true}});
    const Json created = call("hub_create", Json{{"directory", (root / "New").string()}, {"version", "1.2.0"}});
    EXPECT_EQ(created.at("project").at("file").asString(), (root / "New" / "Game.korvelproj").string());
    EXPECT_EQ(created.at("project").at("version").asString(), "1.2.0");

    // The source is given by name and relies on the project created just above. The editor must
    // still receive the full manifest path, and zUp must reach it as --z-up.
    const Json cloned =
        call("hub_clone", Json{{"source", "New"}, {"destination", (root / "Copy").string()}, {"zUp", true}});
    EXPECT_EQ(cloned.at("project").at("file").asString(), (root / "Copy" / "Game.korvelproj").string());
    // Read without polling, unlike after hub_open: create and clone answer only when the editor's
    // run is already logged. Run 0 is the creation and run 1 the clone.
    const auto done = runs();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_NE(std::find(done[1].second.begin(), done[1].second.end(), "--z-up"), done[1].second.end());
    EXPECT_NE(std::find(done[1].second.begin(), done[1].second.end(), (root / "New" / "Game.korvelproj").string()),
              done[1].second.end());
}

TEST_F(HubTools, InstallsAndReleasesComeFromTheCatalogWhoseAddressStaysHidden) {
    publish({enginePackage("1.0.0"), enginePackage("2.0.0")});
    makeHub().setFeed(catalog());
    const Json releases = call("hub_releases");
    ASSERT_EQ(releases.at("releases").asArray().size(), 2u);
    // Published in rising order, yet listed with the newest first.
    EXPECT_EQ(releases.at("releases").asArray()[0].at("version").asString(), "2.0.0");

    EXPECT_EQ(call("hub_install", Json{{"version", "2.0.0"}}), (Json{{"installed", true}, {"version", "2.0.0"}}));
    EXPECT_TRUE(fs::exists(target("2.0.0")));
    // A version the catalog doesn't have is answered as a failure of the hub, not thrown, and
    // leaves no folder behind.
    const Json unlisted = call("hub_install", Json{{"version", "3.0.0"}});
    EXPECT_EQ(unlisted.at("kind").asString(), "hub") << unlisted.dump();
    EXPECT_FALSE(fs::exists(target("3.0.0")));
    const Json installs = call("hub_installs");
    EXPECT_EQ(installs.at("feedKind").asString(), "local");
    EXPECT_TRUE(installs.at("feedConfigured").asBool());
    EXPECT_TRUE(installs.at("storageOverride").asBool());
    EXPECT_EQ(installs.at("storage").asString(), root.string());
    EXPECT_EQ(installs.at("channel").asString(), "stable");
    ASSERT_EQ(installs.at("installs").asArray().size(), 1u);
    EXPECT_EQ(installs.at("installs").asArray()[0].at("version").asString(), "2.0.0");
    // Exactly the six members checked above. A new one has to be added here on purpose, which
    // matters because it could give away the feed's address.
    EXPECT_EQ(installs.asObject().size(), 6u);
    // The search covers the whole answer as text, so the address can't hide in a nested member
    // either.
    EXPECT_EQ(installs.dump().find("cat/catalog.json"), std::string::npos) << installs.dump();

    makeHub().setFeed("https://catalog.example.test/private/releases.json");
    const Json https = call("hub_installs");
    EXPECT_EQ(https.at("feedKind").asString(), "https");
    EXPECT_EQ(https.dump().find("catalog.example.test"), std::string::npos) << https.dump();
    // An empty feed turns the catalog off. hub_installs still answers, while hub_releases fails in
    // that state, as a later test shows.
    makeHub().setFeed("");
    EXPECT_FALSE(call("hub_installs").at("feedConfigured").asBool());
}

TEST_F(HubTools, ArgumentErrorsAreKindArgumentsAndChangeNothing) {
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    // All the arguments are missing, but the error names just the first, project.
    EXPECT_EQ(call("hub_pin"), failure("Missing required argument: project", "arguments"));
    // An exact version has three parts, so 2.0 is refused before the pin is touched.
    EXPECT_EQ(call("hub_pin", Json{{"project", manifest.string()}, {"version", "2.0"}, {"expected", "1.2.0"}}),
              failure("Expected an exact Korvel version for version", "arguments"));
    EXPECT_EQ(call("hub_create", Json{{"directory", "New"}}),
              failure("Use an absolute local path for the new directory", "arguments"));
    EXPECT_EQ(readText(root / "Orbit" / "KorvelVersion.txt"), "1.2.0\n");
    // An empty text also stands for a missing hub.json: the refused calls recorded nothing.
    EXPECT_EQ(settingsText(), "");
}

TEST_F(HubTools, FailuresInsideTheHubAreKindHub) {
    // An invalid_argument of the operation itself (a pin file it cannot read) is not an
    // argument error of the call.
    writeProject(root / "Broken", "Broken");
    writeFile(root / "Broken" / "KorvelVersion.txt", "not a version\n");
    const Json broken = call("hub_resolve", Json{{"project", (root / "Broken").string()}});
    EXPECT_EQ(broken.at("kind").asString(), "hub");
    EXPECT_FALSE(broken.at("error").asString().empty());
    EXPECT_EQ(call("hub_favorite", Json{{"project", "Nowhere"}, {"favorite", true}}),
              failure("Project not found", "hub"));
    makeHub().setFeed("");
    EXPECT_EQ(call("hub_releases"),
              failure("Updates are disabled. Choose a catalog in Settings or run korvel feed --default", "hub"));
}

TEST_F(HubTools, OnlyTheCatalogsToolsAreDispatched) {
    const fs::path manifest = writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    // The project is tracked and not a favorite, so if one of the names below did run as
    // hub_favorite, the settings would change.
    makeHub().track(manifest, false);
    const std::string before = settingsText();
    hub::Hub hub = makeHub();
    // A tool of the workspace, an unknown hub name, a known name in the wrong case, and no name at
    // all.
    for (const char* name : {"workspace_status", "hub_forget", "Hub_favorite", ""}) {
        SCOPED_TRACE(name);
        // Called directly because call() would throw for an unknown name itself and never reach
        // the dispatch.
        EXPECT_THROW(hub::mcp::dispatchHubTool(hub, name, Json{{"project", "Orbit"}, {"favorite", true}}, {}),
                     std::invalid_argument);
    }
    EXPECT_EQ(settingsText(), before);
}

TEST(SafeHubMessage, HidesTextsThatCouldCarryAnAddressOrALineBreak) {
    constexpr const char* kHidden = "Hub operation failed. Check the project and Hub settings locally.";
    struct Case {
        std::string message;
        bool shown;
    };
    // The edge of the length limit is tested from both sides: 512 characters are shown and 513 are
    // hidden. A single @, # or line break is enough to hide a text, and so is a byte that isn't
    // valid UTF-8, but a plain colon is not. An empty message stays empty and isn't replaced.
    for (const Case& c :
         {Case{"Project not found", true}, Case{std::string(512, 'x'), true}, Case{std::string(513, 'x'), false},
          Case{"Cannot reach https://cloud.test/x", false}, Case{"user@example.com is not a member", false},
          Case{"Draft #4 is gone", false}, Case{"two\nlines", false}, Case{"a\rb", false}, Case{"bad \xff byte", false},
          Case{"Korvel 1.2.0 is in use: C:x", true}, Case{"", true}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(hub::mcp::safeHubMessage(c.message), c.shown ? c.message : kHidden);
    }
}

}  // namespace
