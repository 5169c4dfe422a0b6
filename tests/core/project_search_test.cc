// Finding the project a caller means: by path, by a Hub project's name or folder name, and by
// searching upward from a folder or a file inside a project.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/hub.h"
#include "tests/support/failure.h"
#include "tests/support/project_folder.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::outcomeOf;
using korvel::testing::writeFile;
using korvel::testing::writeProject;

class ProjectSearchTest : public korvel::testing::ProjectHome {
protected:
    void SetUp() override {
        ProjectHome::SetUp();
        // One test makes this folder the working folder and another searches upward from it, so it
        // has to exist.
        fs::create_directories(root / "program");
        fs::current_path(root);
    }

    // Each call gives a new Hub, so what one Hub tracked reaches the next only through the store
    // folder.
    Hub hub() const { return Hub(root / "program", root / "store"); }

    // The manifest each search returns as text, or the message of its failure.
    std::string resolved(const std::string& project) const {
        // Paths and failure messages both come back as text, so resolveProject and findProject can
        // be checked with the same kind of table.
        return outcomeOf([&] { return hub().resolveProject(project).file; });
    }
    std::string found(const std::string& project) const {
        return outcomeOf([&] { return hub().findProject(project).file; });
    }
};

TEST_F(ProjectSearchTest, ResolvesPathsThenListedNamesAndFolderNames) {
    const fs::path orbit = writeProject(root / "a" / "orbit-folder", "Orbit");
    const fs::path comet = writeProject(root / "b" / "Comet", "Comet");
    const fs::path twin1 = writeProject(root / "c" / "One", "Twin");
    const fs::path twin2 = writeProject(root / "d" / "Two", "Twin");
    const fs::path unlisted = writeProject(root / "e" / "Unlisted", "Unlisted");
    Hub h = hub();
    // Unlisted is left out on purpose: its full path works without the list, but its bare name
    // finds nothing, because root has no folder of that name either.
    for (const fs::path& manifest : {orbit, comet, twin1, twin2}) h.track(manifest, false);
    struct Case {
        std::string project;
        std::string outcome;
    };
    // Case is written out for each element because the loop cannot deduce a type from nested plain
    // braces. Twin is the name of two projects and is refused, while the folder name One still
    // picks out the first. The argument comet matches one entry by both name and folder name,
    // which is no duplicate.
    for (const Case& c :
         {Case{orbit.string(), orbit.string()}, Case{(root / "a" / "orbit-folder").string(), orbit.string()},
          Case{unlisted.string(), unlisted.string()}, Case{"Orbit", orbit.string()}, Case{"ORBIT", orbit.string()},
          Case{"orbit-folder", orbit.string()}, Case{"comet", comet.string()},
          Case{"Twin", "Duplicate project name. Use the full path."}, Case{"One", twin1.string()},
          Case{"Unlisted", "Project not found"}, Case{"Nothing", "Project not found"}}) {
        SCOPED_TRACE(c.project);
        EXPECT_EQ(resolved(c.project), c.outcome);
    }
}

TEST_F(ProjectSearchTest, AKnownProjectWhoseFolderIsGoneIsResolvedButNotFound) {
    const fs::path gone = writeProject(root / "Gone", "Gone");
    hub().track(gone, false);
    // The project is tracked first and deleted afterwards, so only the list still knows it.
    // resolveProject returns that entry with exists false, while findProject insists on a file
    // that is there and fails for the name as well as the path.
    fs::remove_all(root / "Gone");
    const Project known = hub().resolveProject((root / "Gone").string());
    EXPECT_EQ(known.file, gone);
    EXPECT_FALSE(known.exists);
    EXPECT_EQ(found("Gone"), "The project file is unavailable");
    EXPECT_EQ(found((root / "Gone").string()), "The project file is unavailable");
}

TEST_F(ProjectSearchTest, FindsTheNearestProjectAboveAFolderOrFile) {
    const fs::path orbit = writeProject(root / "Orbit", "Orbit");
    writeFile(root / "Orbit" / "scripts" / "deep" / "main.ks", "");
    // A file called just .korvelproj has no name before the extension and does not count. The
    // search from deep therefore passes scripts and ends at Orbit.
    writeFile(root / "Orbit" / "scripts" / ".korvelproj", "");
    writeProject(root / "Pair" / "a", "A");
    writeFile(root / "Pair" / "b.KORVELPROJ", "korvel-project 3\nname \"B\"\n");
    // A folder with the extension is no manifest, so a still has exactly one, its Game.korvelproj.
    // The search stops there and does not reach the two manifests in Pair.
    fs::create_directories(root / "Pair" / "a" / "x.korvelproj");
    fs::create_directories(root / "Pair" / "sub");
    // Together with b.KORVELPROJ this makes two manifests in Pair, as the extension is matched in
    // any case. The search from the empty folder sub climbs to Pair and fails there; it neither
    // picks one nor climbs on.
    writeFile(root / "Pair" / "c.korvelproj", "korvel-project 3\nname \"C\"\n");
    struct Case {
        std::string project;
        std::string outcome;
    };
    for (const Case& c :
         {Case{orbit.string(), orbit.string()}, Case{(root / "Orbit").string(), orbit.string()},
          Case{(root / "Orbit" / "scripts" / "deep" / "main.ks").string(), orbit.string()},
          Case{(root / "Orbit" / "scripts" / "deep").string(), orbit.string()},
          Case{(root / "Pair" / "sub").string(),
               "Multiple .korvelproj files in " + (root / "Pair").string() + ". Specify the full project file path."},
          Case{(root / "Pair" / "a").string(), (root / "Pair" / "a" / "Game.korvelproj").string()},
          Case{(root / "program").string(), "No .korvelproj found in this directory or its parents"},
          Case{"korvel-project://cloud/x", "Use a local project path or a Hub project name"},
          Case{"korvel:x", "Use a local project path or a Hub project name"}}) {
        SCOPED_TRACE(c.project);
        EXPECT_EQ(found(c.project), c.outcome);
    }
}

TEST_F(ProjectSearchTest, WithoutAProjectTheWorkingFolderIsSearched) {
    fs::current_path(root / "program");
    // With an empty argument, finding nothing is a normal result with an empty file. The same
    // search from an explicit path to program fails with a message.
    EXPECT_TRUE(hub().findProject("").file.empty());
    const fs::path orbit = writeProject(root / "Orbit", "Orbit");
    fs::create_directories(root / "Orbit" / "scenes");
    // The working folder has no manifest, so the search has to climb one level to Orbit.
    fs::current_path(root / "Orbit" / "scenes");
    EXPECT_EQ(hub().findProject("").file, orbit);
    // The working folder outlives the test within the process, so it is set back to root.
    fs::current_path(root);
}

}  // namespace
}  // namespace hub
