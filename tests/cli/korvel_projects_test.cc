// The built korvel on projects: listing, adding, forgetting and marking them, opening them in the
// fake editor or only planning that, and creating, cloning and pinning them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hub.h"
#include "tests/cli/command_fixture.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class KorvelProjects : public KorvelCommandTest {
protected:
    // A ready engine whose editor does what `editor` says, registered; the first is the default.
    fs::path engine(const std::string& version, const Json& editor = Json::Object{}) const {
        const fs::path folder = root / "engines" / version;
        makeRunnableEngine(folder, version, Json{{"log", editorLog().string()}, {"KorvelEditor", editor}});
        hub::Hub(program, storage).registerRuntime(folder);
        return folder;
    }
};

TEST_F(KorvelProjects, AnEmptyListPrintsNothingOrAnEmptyArray) {
    expectOutput({"projects", "list"}, "");
    expectOutput({"projects", "list", "--json"}, "[]\n");
    expectOutput({"installs", "list", "--json"}, "[]\n");
}

TEST_F(KorvelProjects, ListLinesMarkFavouritesUnpinnedAndMissingProjects) {
    const fs::path orbit = writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    const fs::path comet = writeProject(root / "Comet", "Comet");
    const fs::path gone = writeProject(root / "Gone", "Gone");
    for (const fs::path& manifest : {gone, comet, orbit}) {
        expectOutput({"projects", "add", manifest.parent_path().string()}, manifest.string() + "\n");
    }
    expectOutput({"projects", "favorite", "comet"}, "");
    fs::remove_all(root / "Gone");
    expectOutput({"projects", "list"}, "* Comet | default | " + comet.string() + "\n  Orbit | 1.4.0 | " +
                                           orbit.string() + "\n  Gone | default | " + gone.string() + " (missing)\n");

    const KorvelRun json = run({"projects", "list", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.errors;
    const Json listed = Json::parse(json.output);
    ASSERT_EQ(listed.asArray().size(), 3u);
    const Json& first = listed.asArray()[0];
    EXPECT_EQ(first.getString("name", ""), "Comet");
    EXPECT_TRUE(first.getBool("favorite", false));
    EXPECT_EQ(first.getString("version", "?"), "");
    EXPECT_EQ(listed.asArray()[1].getString("version", ""), "1.4.0");
    EXPECT_FALSE(listed.asArray()[2].getBool("exists", true));
    EXPECT_EQ(json.output.back(), '\n');

    expectOutput({"projects", "unfavorite", comet.string()}, "");
    expectOutput({"projects", "forget", "Orbit"}, "");
    const KorvelRun after = run({"projects", "list"});
    EXPECT_EQ(after.output.find("Orbit"), std::string::npos) << after.output;
    EXPECT_NE(after.output.find("  Comet | default | "), std::string::npos) << after.output;
}

TEST_F(KorvelProjects, TextLinesShowControlBytesEscapedAndJsonKeepsThem) {
    const fs::path evil = writeProject(root / "Evil\x1B]0;owned\x07", "Evil");
    hub::Hub(program, storage).track(evil, false);
    const KorvelRun text = run({"projects", "list"});
    EXPECT_EQ(text.output, "  Evil | default | " + root.string() + "/Evil\\x1B]0;owned\\x07/Game.korvelproj\n");
    const KorvelRun json = run({"projects", "list", "--json"});
    EXPECT_EQ(Json::parse(json.output).asArray().at(0).getString("file", ""), evil.string());
    EXPECT_EQ(json.output.find('\x1B'), std::string::npos);
}

TEST_F(KorvelProjects, InstallLinesMarkTheDefaultAndIncompleteEngines) {
    const fs::path older = engine("1.2.0");
    const fs::path newer = engine("1.4.0");
    expectOutput({"installs", "default", newer.string()}, "");
    fs::remove(older / "KorvelEditor");
    expectOutput({"installs", "list"}, "* 1.4.0 | stable | " + newer.string() + "\n  1.2.0 | stable | " +
                                           older.string() + " (unavailable)\n");
    const KorvelRun json = run({"installs", "list", "--json"});
    const Json expected{{"bin", newer.string()}, {"bundled", false}, {"channel", "stable"}, {"default", true},
                        {"managed", false},      {"ready", true},    {"version", "1.4.0"}};
    EXPECT_EQ(Json::parse(json.output).asArray().at(0).dump(), expected.dump());
    expectOutput({"installs", "forget", older.string()}, "");
    const fs::path added = root / "engines" / "1.3.0";
    makeRunnableEngine(added, "1.3.0");
    expectOutput({"installs", "add", added.string()}, "");
    expectOutput({"installs", "list"},
                 "* 1.4.0 | stable | " + newer.string() + "\n  1.3.0 | stable | " + added.string() + "\n");
}

TEST_F(KorvelProjects, ADryRunOnlyPlansTheLaunchAndTouchesNoHistory) {
    const fs::path folder = engine("1.4.0");
    engine("1.5.0");
    const fs::path orbit = writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    const FolderSnapshot before = snapshotFolder(storage);
    const std::string editor = (folder / "KorvelEditor").string();
    expectOutput({"open", "Orbit", "--dry-run"}, editor + " --project " + orbit.string() + "\n");
    expectOutput({"open", "--offline", "--dry-run", "Orbit", "--json"},
                 Json{{"args", Json::Array{Json("--project"), Json(orbit.string()), Json("--offline")}},
                      {"command", editor + " --project " + orbit.string() + " --offline"},
                      {"cwd", folder.string()},
                      {"exe", editor}}
                         .dump() +
                     "\n");
    const KorvelRun other = run({"open", orbit.string(), "--dry-run", "--version", "1.5.0"});
    EXPECT_EQ(other.output,
              (root / "engines" / "1.5.0" / "KorvelEditor").string() + " --project " + orbit.string() + "\n");
    EXPECT_EQ(snapshotFolder(storage), before);
    EXPECT_TRUE(editorRuns(editorLog()).empty());

    // A known project whose folder is gone is the list's entry, which cannot be opened.
    hub::Hub(program, storage).track(orbit, false);
    fs::remove_all(root / "Orbit");
    const KorvelRun gone = run({"open", (root / "Orbit").string()});
    EXPECT_EQ(gone.errors, "korvel: The project file is unavailable\n");
    EXPECT_EQ(gone.exitCode, 1);
    writeProject(root / "Orbit", "Orbit", 3, "1.4.0");

    const KorvelRun missing = run({"open", "Orbit", "--dry-run", "--version", "2.0.0"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "");
    EXPECT_TRUE(missing.errors.starts_with("korvel: ")) << missing.errors;
    EXPECT_NE(missing.errors.find("2.0.0"), std::string::npos) << missing.errors;
}

TEST_F(KorvelProjects, OpeningStartsThePinnedEditorAndWaitsOnlyWhenAsked) {
    engine("1.2.0", Json{{"exit", 3}});
    engine("1.4.0", Json{{"exit", 3}});
    const fs::path orbit = writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    expectOutput({"open", orbit.parent_path().string()}, "");
    const std::vector<EditorRun> first = editorRunsAfter(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (EditorRun{"1.4.0", {"--project", orbit.string()}}));

    const KorvelRun waited = run({"open", orbit.string(), "--wait", "--offline", "--version", "1.2.0"});
    EXPECT_EQ(waited.exitCode, 3);
    EXPECT_EQ(waited.errors, "");
    EXPECT_EQ(editorRuns(editorLog()).back(), (EditorRun{"1.2.0", {"--project", orbit.string(), "--offline"}}));
}

TEST_F(KorvelProjects, NewCloneAndPinPrintTheProjectsTheyMake) {
    engine("1.4.0", Json{{"createProject", true}});
    engine("1.5.0", Json{{"createProject", true}});
    const KorvelRun made = run({"new", (root / "Fresh").string(), "--version", "1.5.0"});
    EXPECT_EQ(made.errors, "");
    EXPECT_EQ(made.output, (root / "Fresh" / "Game.korvelproj").string() + "\n");
    EXPECT_EQ(editorRuns(editorLog()).at(0).first, "1.5.0");
    EXPECT_EQ(readText(root / "Fresh" / "KorvelVersion.txt").substr(0, 5), "1.5.0");

    const fs::path source = writeProject(root / "Template", "Template", 3, "1.4.0");
    const KorvelRun cloned = run({"clone", "--z-up", source.string(), (root / "Copy").string()});
    EXPECT_EQ(cloned.errors, "");
    EXPECT_EQ(cloned.output, (root / "Copy" / "Game.korvelproj").string() + "\n");
    const EditorRun clone = editorRuns(editorLog()).at(1);
    EXPECT_EQ(clone.first, "1.4.0");
    EXPECT_NE(std::find(clone.second.begin(), clone.second.end(), source.string()), clone.second.end());

    expectOutput({"pin", "copy", "1.5.0"}, "");
    EXPECT_EQ(hub::Hub(program, storage).readProject(root / "Copy").version, "1.5.0");
}

}  // namespace
}  // namespace korvel::testing
