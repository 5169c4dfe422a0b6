// How a user's PROJECT argument finds its project: a manifest or folder on disk, else the list's
// entries by path, name or folder name, in the list's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub.h"
#include "core/project_link.h"
#include "tests/support/project_folder.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using namespace korvel::testing;

// Each lookup makes a new Hub on the same store, so it works from the history that remember()
// wrote last.
class ProjectResolveTest : public ProjectHome {
protected:
    void SetUp() override {
        ProjectHome::SetUp();
        // Relative arguments such as elsewhere and work/Comet/ start from the working folder,
        // which belongs to the whole process.
        fs::current_path(root);
    }

    // History entries as given, the most recently opened first in the list.
    void remember(const std::vector<std::pair<fs::path, std::string>>& entries) const {
        Json::Array history;
        // Later than any write time, so the opening decides the order.
        std::int64_t opened = 4000000000;
        for (const auto& [file, name] : entries) {
            // The times fall by one per entry, 4000000000, 3999999999 and so on, which keeps the
            // list in the order given. The tests on duplicate names depend on that order.
            history.push_back(Json{{"favorite", false},
                                   {"file", file.string()},
                                   {"name", name},
                                   {"opened", opened--},
                                   {"preferProjectCover", false},
                                   {"version", ""}});
        }
        // This replaces the whole file, so a second call within one test starts a new list and
        // adds nothing to the old one.
        writeFile(root / "store" / "hub.json", Json{{"history", history}, {"schema", 1}}.dump());
    }

    // The manifest the argument resolves to, or the failure's message.
    std::string resolved(const std::string& argument) const {
        // Turning a failure into its text lets one table hold both paths and messages.
        try {
            return Hub(root / "program", root / "store").resolveProject(argument).file.string();
        } catch (const std::exception& error) {
            return error.what();
        }
    }
};

TEST_F(ProjectResolveTest, PathsNamesAndFolderNamesFindTheirProject) {
    const fs::path orbit = writeProject(root / "work" / "orbit-game", "Orbit");
    const fs::path comet = writeProject(root / "work" / "Comet", "Zed");
    const fs::path unlisted = writeProject(root / "elsewhere", "Elsewhere");
    const fs::path gone = root / "work" / "Gone" / "Game.korvelproj";
    writeFile(root / "notes.txt", "not a project");
    remember({{orbit, "Orbit"}, {comet, "Zed"}, {gone, "Gone Game"}});
    // Names and folder names match in full and without regard to case: ORBIT finds Orbit, Orbi
    // finds nothing. The argument comet can only match by folder, since that project is named Zed.
    // A listed project is found by path even if its folder is gone. An existing file that is no
    // manifest fails at once and is not looked up as a name.
    const struct {
        std::string argument;
        std::string expected;
    } cases[] = {
        {unlisted.string(), unlisted.string()},
        {"elsewhere", unlisted.string()},
        {"work/Comet/", comet.string()},
        {"ORBIT", orbit.string()},
        {"Orbit-Game", orbit.string()},
        {"comet", comet.string()},
        {"zed", comet.string()},
        {"gone game", gone.string()},
        {"work/Gone", gone.string()},
        {gone.string(), gone.string()},
        {"notes.txt", "Select an existing .korvelproj"},
        {"Nobody", "Project not found"},
        {"Orbi", "Project not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolved(c.argument), c.expected) << c.argument;
}

TEST_F(ProjectResolveTest, AProjectOfAMissingFolderIsTheListsEntry) {
    const fs::path gone = root / "work" / "Gone" / "Game.korvelproj";
    // Nothing is written to disk for this project, so its name can only come from the history
    // entry.
    remember({{gone, "Gone Game"}});
    const Project project = Hub(root / "program", root / "store").resolveProject("Gone");
    EXPECT_EQ(project.file, gone);
    EXPECT_EQ(project.name, "Gone Game");
    EXPECT_FALSE(project.exists);
}

TEST_F(ProjectResolveTest, TwoNameMatchesAreRefusedUnlessAPathMatchComesFirst) {
    const fs::path byName = writeProject(root / "a" / "First", "Twin");
    const fs::path byFolder = writeProject(root / "b" / "Twin", "Second");
    const fs::path gone = root / "Twin" / "Game.korvelproj";
    const std::string duplicate = "Duplicate project name. Use the full path.";
    // "Twin" from root is also the path of a known project whose folder is gone.
    remember({{byName, "Twin"}, {byFolder, "Second"}, {gone, "Other"}});
    // The list is walked in order, and a second match by name or folder name fails at once. Here
    // byName and byFolder both match before gone is reached.
    EXPECT_EQ(resolved("twin"), duplicate);
    remember({{byName, "Twin"}, {gone, "Other"}, {byFolder, "Second"}});
    // Now gone comes second, and its folder is exactly root/Twin, so the path match wins before a
    // second name match turns up.
    EXPECT_EQ(resolved("Twin"), gone.string());
    // Paths are compared with regard to case, so twin is not the path of gone. It still matches
    // the folder name Twin, which makes it the second name match.
    EXPECT_EQ(resolved("twin"), duplicate);
    remember({{byName, "Twin"}, {byFolder, "Second"}});
    EXPECT_EQ(resolved(byFolder.parent_path().string()), byFolder.string());
}

TEST_F(ProjectResolveTest, OnlyTheTwoLinkPrefixesMakeALink) {
    const struct {
        const char* argument;
        bool link;
    } cases[] = {
        {"korvel-project://cloud/x", true},
        {"korvel-project:", true},
        {"korvel:x", true},
        {"Korvel:x", false},
        {"korvel", false},
        {"./korvel:x", false},
        {"korvel-projects", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isProjectLink(c.argument), c.link) << c.argument;
}

}  // namespace
}  // namespace hub
