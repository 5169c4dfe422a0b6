// Every project and engine command of the built korvel refuses a malformed or impossible request
// with its exact message and exit code, and leaves the storage, project and engine folders as
// they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub.h"
#include "tests/cli/command_fixture.h"
#include "tests/support/engine_folder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/package_fixture.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

class KorvelRefusals : public KorvelCommandTest {
protected:
    void SetUp() override {
        KorvelCommandTest::SetUp();
        const fs::path catalog = root / "cat" / "catalog.json";
        buildPackages(catalog, {Json{{"version", "1.5.0"}}});
        const fs::path engine = root / "engines" / "1.4.0";
        makeRunnableEngine(engine, "1.4.0", Json{{"log", editorLog().string()}});
        hub::Hub hub(program, storage);
        hub.setFeed(catalog.string());
        hub.registerRuntime(engine);
        // Two projects answer to "Twin": one by name, one by folder.
        for (const fs::path& manifest :
             {writeProject(root / "projects" / "Orbit", "Orbit", 3, "1.4.0"),
              writeProject(root / "projects" / "First", "Twin"), writeProject(root / "projects" / "Twin", "Second"),
              writeProject(root / "projects" / "Lost", "Lost", 3, "9.9.9")}) {
            hub.track(manifest, false);
        }
        writeText(root / "notes.txt", "not a project");
    }

    // Everything under root but korvel's own program folder, the catalog and korvel's streams.
    FolderSnapshot everything() const {
        FolderSnapshot all;
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (name == "program" || name == "cat" || name.starts_with("run.")) continue;
            if (!entry.is_directory()) {
                all[name] = readText(entry.path());
                continue;
            }
            all[name] = "folder";
            for (const auto& [path, content] : snapshotFolder(entry.path())) all[name + "/" + path] = content;
        }
        return all;
    }
};

TEST_F(KorvelRefusals, RefusedCommandsSayWhyAndChangeNothing) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
        int exitCode;
    } cases[] = {
        {{"projects"}, "Expected a subcommand", 2},
        {{"installs"}, "Expected a subcommand", 2},
        {{"projects", "remove"}, "Missing or unexpected argument", 2},
        {{"projects", "remove", "Orbit"}, "Unknown projects command", 2},
        {{"projects", "default", "Orbit"}, "Unknown projects command", 2},
        {{"installs", "favorite", "/x"}, "Unknown installs command", 2},
        {{"installs", "add"}, "Missing or unexpected argument", 2},
        {{"installs", "add", "--dir"}, "Expected a positional argument", 2},
        {{"projects", "add", "a", "b"}, "Missing or unexpected argument", 2},
        {{"projects", "list", "all"}, "Missing or unexpected argument", 2},
        {{"projects", "list", "--json", "--json"}, "Missing or unexpected argument", 2},
        {{"installs", "list", "--text"}, "Missing or unexpected argument", 2},
        {{"releases", "--json", "x"}, "Missing or unexpected argument", 2},
        {{"projects", "forget", "Nobody"}, "Project not found", 1},
        {{"projects", "favorite", "twin"}, "Duplicate project name. Use the full path.", 1},
        {{"projects", "add", "notes.txt"}, "Select an existing .korvelproj", 1},
        {{"open"}, "Missing or unexpected argument", 2},
        {{"open", "--json"}, "Missing or unexpected argument", 2},
        {{"open", "Orbit", "--json"}, "Use open --json with --dry-run", 2},
        {{"open", "Nobody", "--json"}, "Use open --json with --dry-run", 2},
        {{"open", "Orbit", "--version"}, "Expected a value for --version", 2},
        {{"open", "Orbit", "--version", "--wait"}, "Expected a value for --version", 2},
        {{"open", "Orbit", "--version", "1.4.0", "--version", "1.4.0"}, "Duplicate option --version", 2},
        {{"open", "Orbit", "--wait", "--wait"}, "Missing or unexpected argument", 2},
        {{"open", "--wait", "--wait"}, "Expected a positional argument", 2},
        {{"open", "Orbit", "Twin"}, "Missing or unexpected argument", 2},
        {{"open", "korvel:x", "--dry-run"}, "A dry run requires a local project", 2},
        {{"open", "Nobody"}, "Project not found", 1},
        {{"open", "Twin", "--dry-run"}, "Duplicate project name. Use the full path.", 1},
        {{"new"}, "Missing or unexpected argument", 2},
        {{"new", "a", "b"}, "Missing or unexpected argument", 2},
        {{"new", "Fresh", "--version"}, "Expected a value for --version", 2},
        {{"new", "Fresh", "--z-up"}, "Missing or unexpected argument", 2},
        {{"clone", "Orbit"}, "Missing or unexpected argument", 2},
        {{"clone", "a", "b", "--z-up", "--z-up"}, "Missing or unexpected argument", 2},
        {{"pin", "Orbit"}, "Missing or unexpected argument", 2},
        {{"pin", "Orbit", "1.4.0", "again"}, "Missing or unexpected argument", 2},
        {{"pin", "Orbit", "--version"}, "Expected a positional argument", 2},
        {{"pin", "Nobody", "1.4.0"}, "Project not found", 1},
        {{"channel", "stable", "preview"}, "Missing or unexpected argument", 2},
        {{"channel", "--preview"}, "Expected a positional argument", 2},
        {{"channel", "nightly"}, "Expected a stable or preview release channel", 1},
        {{"feed", "--off", "--default"}, "Missing or unexpected argument", 2},
        {{"feed", "--default", "x"}, "Missing or unexpected argument", 2},
        {{"feed", "a", "b"}, "Missing or unexpected argument", 2},
        {{"feed", "--on"}, "Expected a positional argument", 2},
        {{"feed", "http://mirror.example.test/catalog.json"}, "Use HTTPS or a local catalog file", 1},
        {{"install", "1.5.0", "1.6.0"}, "Missing or unexpected argument", 2},
        {{"install", "--repair"}, "Expected a positional argument", 2},
        {{"repair"}, "Missing or unexpected argument", 2},
        {{"uninstall"}, "Missing or unexpected argument", 2},
        {{"uninstall", "1.4.0", "--force"}, "Missing or unexpected argument", 2},
    };
    const FolderSnapshot before = everything();
    for (const auto& c : cases) {
        const KorvelRun result = run(c.arguments);
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        const std::string suffix = c.exitCode == 2 ? ". Run 'korvel help' for usage.\n" : "\n";
        EXPECT_EQ(result.errors, "korvel: " + c.message + suffix) << shown;
        EXPECT_EQ(result.exitCode, c.exitCode) << shown;
        EXPECT_EQ(result.output, "") << shown;
        EXPECT_TRUE(everything() == before) << shown;
    }
}

TEST_F(KorvelRefusals, FailedOperationsReportTheirOwnMessagesAndChangeNothing) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"open", "Lost"}, "Korvel 9.9.9 is required. Install it or locate a build in Installs."},
        {{"open", "Lost", "--dry-run"}, "Korvel 9.9.9 is required. Install it or locate a build in Installs."},
        {{"pin", "Orbit", "1.4"}, "Choose an exact Korvel version"},
        {{"install", "9.9.9"}, "Version is not in this runtime catalog"},
        {{"repair", "1.4.0"}, "Version is not in this runtime catalog"},
        {{"uninstall", "9.9.9"}, "Missing folder: " + (storage / "versions").string()},
        {{"installs", "forget", (root / "nowhere").string()}, "Only a manually registered build can be forgotten"},
        {{"installs", "default", (root / "nowhere").string()}, "Choose a registered and complete Korvel installation"},
        {{"installs", "add", (root / "nowhere").string()},
         "Cannot read " + (root / "nowhere" / "KorvelRuntime.json").string()},
        {{"feed", (root / "nowhere.json").string()}, "Select a catalog file"},
        {{"clone", (root / "nowhere").string(), (root / "Copy").string()}, "Select an existing .korvelproj"},
    };
    const FolderSnapshot before = everything();
    for (const auto& c : cases) {
        const KorvelRun result = run(c.arguments);
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        EXPECT_EQ(result.errors, "korvel: " + c.message + "\n") << shown;
        EXPECT_EQ(result.exitCode, 1) << shown;
        EXPECT_EQ(result.output, "") << shown;
        EXPECT_TRUE(everything() == before) << shown;
    }
}

TEST_F(KorvelRefusals, DisabledUpdatesRefuseTheReleaseList) {
    hub::Hub(program, storage).setFeed("");
    const FolderSnapshot before = everything();
    const KorvelRun result = run({"releases"});
    EXPECT_EQ(result.errors,
              "korvel: Updates are disabled. Choose a catalog in Settings or run korvel feed --default\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(everything() == before);
}

}  // namespace
}  // namespace korvel::testing
