// New and cloned projects: the picker naming the new folder, the creating job through the
// engine's editor, the open that follows, and what a taken name or a missing engine leaves.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gui/actions_fixture.h"
#include "tests/gui/listed_projects.h"

namespace hub::testing {
namespace {

// Creates projects through the view's newProject, with a scripted picker answer and a fake engine
// that logs its starts. The picker comes first; an accepted name starts the creating job, and the
// end of that job starts the opening one, so a full run needs finish() twice, with the busy label
// checked in between. A taken name or a cancel stops at the picker and leaves no job.
class NewProjectTest : public ActionsTest {
protected:
    std::vector<std::string> lastPickerArguments() const {
        const auto calls = zenity->calls();
        return calls.empty() ? std::vector<std::string>() : calls.back().arguments;
    }
    static bool has(const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

TEST_F(NewProjectTest, ANewOrClonedProjectIsMadeThenOpened) {
    addEngine("1.2.0", korvel::Json{{"createProject", true}});
    const Project orbit = listedProject("Orbit");
    // An empty source means a blank project. The folder answered for the clone, Orbit 2, differs
    // from the proposed Orbit Copy, so the arguments show that the answer is used and not the
    // proposal.
    const struct {
        const char* name;
        std::optional<Project> source;
        std::string folder;
        std::string title;
        std::string proposed;
        std::string job;
        std::vector<std::string> createArgs;
    } cases[] = {
        {"new", std::nullopt, "Space", "New project — name the new folder", "--filename=New Project",
         "Creating project", {"--init-project", (root / "Space").string()}},
        {"clone", orbit, "Orbit 2", "Clone project — name the new folder",
         "--filename=" + (root / "Orbit Copy").string(), "Cloning project",
         {"--init-project", (root / "Orbit 2").string(), "--from", orbit.file.string()}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Without this the first case's two starts would already satisfy awaitRuns(2) in the
        // second. A missing log is fine: remove() then just returns false.
        std::filesystem::remove(log());
        // A filter left in place would hide the new row, so creating has to clear it.
        view->search = "nothing matches";
        const std::filesystem::path folder = root / each.folder;
        zenity->answers({{0, folder.string() + "\n"}});
        view->newProject(each.source);
        EXPECT_TRUE(has(lastPickerArguments(), "--title=" + each.title));
        EXPECT_TRUE(has(lastPickerArguments(), each.proposed));
        EXPECT_EQ(view->busyLabel, each.job);
        finish();
        EXPECT_EQ(view->busyLabel, "Opening editor");
        EXPECT_EQ(view->search, "");
        finish();
        EXPECT_EQ(shownError(), "");
        const auto started = awaitRuns(2);
        ASSERT_EQ(started.size(), 2u);
        EXPECT_EQ(started[0].args, each.createArgs);
        EXPECT_EQ(started[1].args, (std::vector<std::string>{"--project", (folder / "Game.korvelproj").string()}));
        EXPECT_TRUE(lists(*view, each.folder));
    }
}

TEST_F(NewProjectTest, ATakenNameOrACancelCreatesNothing) {
    addEngine("1.2.0", korvel::Json{{"createProject", true}});
    listedProject("Orbit");
    korvel::testing::writeFile(root / "notes.txt", "text");
    for (const std::string taken : {"Orbit", "notes.txt"}) {
        SCOPED_TRACE(taken);
        zenity->answers({{0, (root / taken).string() + "\n"}});
        runQueued([&] { view->newProject(std::nullopt); });
        EXPECT_EQ(shownError(), "That name is taken. Choose a new folder name.");
        EXPECT_FALSE(view->workTask.valid());
    }
    // Exit code 1 is zenity's cancel. The status is cleared next because the last refusal would
    // otherwise still be there.
    zenity->answers({{1, ""}});
    view->status.clear();
    runQueued([&] { view->newProject(std::nullopt); });
    EXPECT_EQ(view->status, "");
    EXPECT_FALSE(view->workTask.valid());
    EXPECT_TRUE(runs().empty());
}

TEST_F(NewProjectTest, WithoutAnEngineNothingIsCreatedAndNothingFails) {
    zenity->answers({{0, (root / "Space").string() + "\n"}});
    view->newProject(std::nullopt);
    // The job starts even with no engine; the lack is met only inside it, and no folder is made.
    EXPECT_EQ(view->busyLabel, "Creating project");
    finish();
    EXPECT_EQ(shownError(), "");
    EXPECT_FALSE(std::filesystem::exists(root / "Space"));
}

}  // namespace
}  // namespace hub::testing
