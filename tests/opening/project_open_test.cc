/*
 * Runs the Hub's open, create and clone flows against fake engines and checks the commands it
 * plans, the programs it starts and the history it stores. A test first adds engines, which are
 * registered through a temporary Hub, and then makes its own Hub over the same storage folder.
 * Starting a fake program appends one JSON line to a shared log, from which the tests read
 * arguments and working directory. History is looked up after a reload, so it is what was stored
 * that counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "opening/launch_plan.h"
#include "opening/project_create.h"
#include "core/missing_version.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/project_folder.h"

namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;

// A Hub with hand-located engines whose programs log their runs to one file.
class ProjectOpening : public korvel::testing::ProjectHome {
protected:
    // The base set-up comes first, because the rest depends on root. Making root the current
    // directory lets tests pass relative names: "New Game" ends up in root / "New Game".
    void SetUp() override {
        ProjectHome::SetUp();
        fs::create_directories(root / "program");
        fs::current_path(root);
    }

    hub::Hub makeHub() { return hub::Hub(root / "program", root / "storage"); }

    // Registers through a Hub of its own, so a Hub that already exists would have to reload to see
    // the engine; the tests therefore add engines before they call makeHub. A null editor leaves
    // the fake editor with its default behaviour.
    fs::path addEngine(const std::string& version, korvel::Json editor = korvel::Json()) {
        const fs::path folder = root / "engines" / version;
        korvel::Json behaviour{{"log", log().string()}};
        if (!editor.isNull()) behaviour.member("KorvelEditor") = std::move(editor);
        korvel::testing::makeRunnableEngine(folder, version, behaviour);
        makeHub().registerRuntime(folder);
        return folder;
    }

    fs::path log() const { return root / "runs.log"; }

    // The runs the fake engine programs logged, oldest first.
    std::vector<korvel::Json> runs() const {
        std::vector<korvel::Json> lines;
        // If nothing ran, the log does not exist, the stream fails to open and the result is
        // empty. The test for a missing version relies on that.
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);) lines.push_back(korvel::Json::parse(line));
        return lines;
    }

    static std::vector<std::string> argsOf(const korvel::Json& run) {
        std::vector<std::string> args;
        for (const auto& arg : run.at("args").asArray()) args.push_back(arg.asString());
        return args;
    }

    // Returns null when there is no history or no entry for the manifest. The result points into
    // the hub's settings, so read it before the hub reloads again.
    const korvel::Json* historyEntry(hub::Hub& hub, const fs::path& manifest) {
        hub.reload();
        if (!hub.settings().contains("history")) return nullptr;
        for (const auto& entry : hub.settings().at("history").asArray()) {
            if (entry.getString("file", "") == manifest.string()) return &entry;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(ProjectOpening, PlansNameTheProgramFolderAndArguments) {
    const fs::path engine = addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    const hub::Project project = hub.readProject(manifest);
    const hub::Runtime runtime = hub.resolveRuntime("1.4.0");

    auto editor = hub::runtimeToolCommand(runtime, project, "editor", true);
    EXPECT_EQ(editor.exe, engine / "KorvelEditor");
    EXPECT_EQ(editor.cwd, engine);
    EXPECT_EQ(editor.args, (std::vector<std::string>{"--project", manifest.string(), "--offline"}));
    // Offline is requested here too, but only the editor's arguments carry the flag. The lsp gets
    // no arguments even with a project, and an editor for an empty project gets none either.
    EXPECT_EQ(hub::runtimeToolCommand(runtime, project, "player", true).args,
              (std::vector<std::string>{"--project", manifest.string()}));
    EXPECT_TRUE(hub::runtimeToolCommand(runtime, project, "lsp", false).args.empty());
    EXPECT_TRUE(hub::runtimeToolCommand(runtime, hub::Project{}, "editor", false).args.empty());
    // Tool names are matched exactly, so a capital letter is enough to be refused.
    EXPECT_EQ(failureOf([&] { hub::runtimeToolCommand(runtime, project, "Editor", false); }),
              "Expected editor, player or lsp");
    // The copy still names the manifest after it is deleted. The file is checked when the command
    // is planned, even for the lsp, whose arguments do not mention it.
    hub::Project gone = project;
    fs::remove(manifest);
    EXPECT_EQ(failureOf([&] { hub::runtimeToolCommand(runtime, gone, "lsp", false); }),
              "The project file is unavailable");
    hub::Project unread;
    unread.file = root / "Orbit/Other.korvelproj";
    EXPECT_EQ(failureOf([&] { hub::runtimeToolCommand(runtime, unread, "editor", false); }),
              "The project file is unavailable");
}

TEST_F(ProjectOpening, ToolAndBareEditorPlansUseTheGivenVersionElseThePin) {
    const fs::path older = addEngine("1.3.0");
    const fs::path pinned = addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    const hub::Project project = hub.readProject(manifest);
    // An empty version means the project's pin, 1.4.0; a given one wins over it, so "1.3.0"
    // selects the older engine.
    EXPECT_EQ(hub.toolCommand(project, "player", "", false).exe, pinned / "KorvelPlayer");
    EXPECT_EQ(hub.toolCommand(project, "player", "1.3.0", false).exe, older / "KorvelPlayer");
    // Takes the pin from the folder, but plans an editor without arguments: the project is not
    // passed on.
    const korvel::LaunchCommand bare = hub::editorCommand(hub, root / "Orbit");
    EXPECT_EQ(bare.exe, pinned / "KorvelEditor");
    EXPECT_EQ(bare.cwd, pinned);
    EXPECT_TRUE(bare.args.empty());
    EXPECT_THROW(hub.toolCommand(project, "editor", "9.9.9", false), hub::MissingVersion);
}

TEST_F(ProjectOpening, OpeningStartsThePinnedEngineAndRecordsTheOpening) {
    addEngine("1.3.0");
    const fs::path engine = addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    // The third argument asks to wait for the editor, and the result is then its exit code.
    // Waiting also guarantees that the log is complete when it is read below.
    EXPECT_EQ(hub.openProject(hub.readProject(manifest), "", true, false), 0u);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].getString("program", ""), "KorvelEditor");
    EXPECT_EQ(runs()[0].getString("cwd", ""), engine.string());
    EXPECT_EQ(argsOf(runs()[0]), (std::vector<std::string>{"--project", manifest.string()}));
    const korvel::Json* entry = historyEntry(hub, manifest);
    ASSERT_NE(entry, nullptr);
    EXPECT_GT(entry->getInt("opened", 0), 0);
}

TEST_F(ProjectOpening, AMissingVersionStartsNothing) {
    addEngine("1.4.0");
    hub::Hub hub = makeHub();
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "9.9.9");
    try {
        hub.openProject(hub.readProject(manifest), "", true, false);
        FAIL();
    } catch (const hub::MissingVersion& missing) {
        EXPECT_EQ(missing.version, "9.9.9");
    }
    // The version is resolved before anything else happens, so neither a run nor a history entry
    // is left behind.
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(historyEntry(hub, manifest), nullptr);
}

TEST_F(ProjectOpening, AFailingEditorRecordsNothingUnlessNotWaitedFor) {
    addEngine("1.4.0", korvel::Json{{"exit", 3}});
    hub::Hub hub = makeHub();
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    // When waited for, exit code 3 is returned and the opening is not recorded. Without waiting,
    // the code cannot be known in time, so the same editor yields 0 and a history entry.
    EXPECT_EQ(hub.openProject(hub.readProject(manifest), "", true, false), 3u);
    EXPECT_EQ(historyEntry(hub, manifest), nullptr);
    EXPECT_EQ(hub.openProject(hub.readProject(manifest), "", false, false), 0u);
    EXPECT_NE(historyEntry(hub, manifest), nullptr);
}

TEST_F(ProjectOpening, CreatingRunsTheEditorThenPinsAndTracksTheProject) {
    addEngine("1.4.0", korvel::Json{{"createProject", true}});
    hub::Hub hub = makeHub();
    const hub::Project created = hub.createProject("New Game", "");
    const fs::path manifest = root / "New Game/Game.korvelproj";
    EXPECT_EQ(created.file, manifest);
    EXPECT_EQ(argsOf(runs().back()), (std::vector<std::string>{"--init-project", (root / "New Game").string()}));
    std::ifstream pin(root / "New Game/KorvelVersion.txt", std::ios::binary);
    // The pin file has to hold exactly the version and one newline. It is read in binary mode so
    // that the comparison sees the raw bytes.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pin), {}), "1.4.0\n");
    const korvel::Json* entry = historyEntry(hub, manifest);
    ASSERT_NE(entry, nullptr);
    // A created project is tracked but has not been opened yet, so its time is 0, while
    // openProject stores a positive one.
    EXPECT_EQ(entry->getInt("opened", 0), 0);
    EXPECT_EQ(failureOf([&] { hub.createProject("", ""); }), "Choose a project directory");
}

TEST_F(ProjectOpening, CloningFollowsTheTemplatePinUnlessZUpIsAsked) {
    addEngine("1.2.0", korvel::Json{{"createProject", true}});
    const fs::path latest = addEngine("1.4.0", korvel::Json{{"createProject", true}});
    hub::Hub hub = makeHub();
    // Makes 1.4.0 the default, so that the first clone can show that the template's pin, 1.2.0,
    // wins over it.
    hub.setDefault(latest);
    hub.reload();
    const fs::path source = korvel::testing::writeProject(root / "Source", "Source", 3, "1.2.0");

    // The template may be given as its folder or, as further down, as its manifest. Given the
    // folder, the editor still receives the manifest's path after "--from".
    hub::Project copy = hub::createProjectFrom(hub, root / "Source", root / "Copy", false, "");
    EXPECT_EQ(copy.version, "1.2.0");
    EXPECT_EQ(runs().back().getString("cwd", ""), (root / "engines/1.2.0").string());
    EXPECT_EQ(argsOf(runs().back()),
              (std::vector<std::string>{"--init-project", (root / "Copy").string(), "--from", source.string()}));

    // With z-up asked for, the template's pin is ignored: the copy is made by 1.4.0 and pinned to
    // it.
    copy = hub::createProjectFrom(hub, source, root / "Up", true, "");
    EXPECT_EQ(copy.version, "1.4.0");
    EXPECT_EQ(argsOf(runs().back()).back(), "--z-up");
}

TEST_F(ProjectOpening, AnEditorThatMakesNoGameManifestFails) {
    // This editor writes a manifest under another name and is not told to fail, so only the check
    // for Game.korvelproj can catch it.
    addEngine("1.4.0", korvel::Json{{"files", korvel::Json{{(root / "New/Other.korvelproj").string(), "x"}}}});
    hub::Hub hub = makeHub();
    EXPECT_EQ(failureOf([&] { hub.createProject(root / "New", ""); }), "The editor did not create Game.korvelproj");
    // The check comes before the pin is written, so a failed creation leaves no version file.
    EXPECT_FALSE(fs::exists(root / "New/KorvelVersion.txt"));
}
