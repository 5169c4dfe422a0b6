// The project and version menus: which rows they hold for each kind of project, and what the
// rows do to the project, its pin and the engine programs.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gui/actions_fixture.h"
#include "tests/gui/listed_projects.h"
#include "tests/support/fake_xdg_open.h"

namespace hub::testing {
namespace {

using korvel::testing::kCloudId;

// Gives the first line of the pin file without its newline. A folder with no pin file gives an
// empty string, the same as an empty file would, so tests that need the file gone check for its
// existence instead.
std::string pinOf(const std::filesystem::path& folder) {
    std::ifstream in(folder / "KorvelVersion.txt");
    std::string pin;
    std::getline(in, pin);
    return pin;
}

class ProjectMenuTest : public ActionsTest {};

TEST_F(ProjectMenuTest, RowsFollowWhatIsKnownOfTheProject) {
    Project local = listedProject("Orbit");
    Project vanished = listedProject("Comet");
    std::filesystem::remove_all(root / "Comet");
    // The deleted project stays in the list, and the copy taken before the deletion still
    // describes the old state. Only a reload followed by a fresh lookup gives an entry whose
    // exists is false.
    view->reload();
    vanished = project("Comet");
    ASSERT_FALSE(vanished.exists);
    // This entry is filled in by hand and never tracked: the menu is built from the Project passed
    // to it, so no folder is needed.
    Project cloudOnly;
    cloudOnly.name = "Nebula";
    cloudOnly.cloudId = kCloudId;
    cloudOnly.revision = 2;
    cloudOnly.role = "owner";
    const struct {
        const char* name;
        const Project* project;
        std::vector<std::string> top;
        std::vector<std::string> manage;
    } cases[] = {
        {"existing local project", &local,
         {"Play", "Open offline", "Show in file manager", "Manage project"},
         {"Clone project…", "Cover…", "Remove from Hub"}},
        {"vanished project file", &vanished, {"Remove from Hub"}, {}},
        {"Cloud-only entry", &cloudOnly, {}, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        view->projectMenu({10, 10, 32, 32}, *each.project);
        // The Cloud rows are the Cloud actions' own; the rest is this menu's.
        std::vector<Item> cloudRows;
        // The Cloud rows are built a second time into a list of their own, and their labels are
        // then taken out of the shown ones. The removal goes by label, so an own row that shared
        // its text with a Cloud row would drop out too. Only the top level is filtered; the
        // children of "Manage project" are compared whole.
        view->cloudItems(cloudRows, {10, 10, 32, 32}, *each.project);
        std::vector<std::string> shown = labels(view->menu);
        for (const Item& cloud : cloudRows) std::erase(shown, cloud.label);
        EXPECT_EQ(shown, each.top);
        const Item* manage = row(view->menu, "Manage project");
        // A menu without this row counts as an empty list, which is what the vanished and the
        // Cloud-only cases expect.
        EXPECT_EQ(manage ? labels(manage->children) : std::vector<std::string>(), each.manage);
        if (manage != nullptr) {
            EXPECT_FALSE(manage->action);
            EXPECT_EQ(manage->icon, Icon::Sliders);
            EXPECT_EQ(icons(manage->children), (std::vector<Icon>{Icon::Copy, Icon::File, Icon::Close}));
        }
    }
    EXPECT_EQ(view->menuPlacement, 2);
}

TEST_F(ProjectMenuTest, ALinkedProjectTheAccountCannotSeeHasNoCoverRow) {
    listedProject("Orbit");
    // The folder's marker is a draft at revision 3 that is not a viewer's, while the account's
    // role is viewer. Because the viewer flag is false, signIn records 0 as the published
    // revision.
    linkToCloud("Orbit", 3, false, "viewer", 3);
    view->projectMenu({10, 10, 32, 32}, project("Orbit"));
    const Item* manage = row(view->menu, "Manage project");
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(labels(manage->children), (std::vector<std::string>{"Clone project…", "Remove from Hub"}));
}

TEST_F(ProjectMenuTest, PlayStartsThePlayerOfThePinnedEngineWithoutWaiting) {
    addEngine("1.2.0");
    addEngine("1.3.0");
    const Project orbit = listedProject("Orbit", "1.2.0");
    view->projectMenu({10, 10, 32, 32}, orbit);
    runQueued(actionOf(view->menu, "Play"));
    EXPECT_EQ(shownError(), "");
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "KorvelPlayer");
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.file.string()}));
    EXPECT_FALSE(view->workTask.valid());  // nothing is awaited

    // The project is read again when pressed: a folder that went meanwhile fails.
    std::filesystem::remove_all(root / "Orbit");
    // The menu is not rebuilt after the deletion, so this is the same action that worked above,
    // still holding the project as it was then.
    runQueued(actionOf(view->menu, "Play"));
    EXPECT_EQ(shownError(), "Select an existing .korvelproj");
}

TEST_F(ProjectMenuTest, ShowInFileManagerOpensTheProjectFolderNotTheManifest) {
    const korvel::testing::FakeXdgOpen xdgOpen(root / "xdg");
    const Project orbit = listedProject("Orbit");
    view->projectMenu({10, 10, 32, 32}, orbit);
    runQueued(actionOf(view->menu, "Show in file manager"));
    EXPECT_EQ(shownError(), "");
    // The desktop's opener may log its call only after the action has returned, so the test polls
    // for it. After 60 seconds the loop gives up, and the size check below fails before anything
    // is indexed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (xdgOpen.calls().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(xdgOpen.calls().size(), 1u);
    EXPECT_EQ(xdgOpen.calls()[0].arguments, (std::vector<std::string>{(root / "Orbit").string()}));
}

TEST_F(ProjectMenuTest, OpenOfflineStartsTheEditorOfflineAndRemoveHidesTheProject) {
    addEngine("1.2.0");
    const Project orbit = listedProject("Orbit");
    view->projectMenu({10, 10, 32, 32}, orbit);
    runQueued(actionOf(view->menu, "Open offline"));
    finish();
    EXPECT_EQ(shownError(), "");
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.file.string(), "--offline"}));

    view->projectMenu({10, 10, 32, 32}, orbit);
    const Item* manage = row(view->menu, "Manage project");
    ASSERT_NE(manage, nullptr);
    runQueued(actionOf(manage->children, "Remove from Hub"));
    EXPECT_FALSE(lists(*view, "Orbit"));
    // Removal takes the project off the list only; its files stay on disk.
    EXPECT_TRUE(std::filesystem::exists(orbit.file));
}

class VersionMenuTest : public ActionsTest {};

TEST_F(VersionMenuTest, RowsFollowThePinTheEnginesAndTheCloudRecord) {
    const Project unpinned = listedProject("Orbit");
    const Project missingPin = listedProject("Comet", "1.9.0");
    const Project pinned = listedProject("Vega", "1.2.0");
    const Project published = listedProject("Pulsar");
    const Project viewerDraft = listedProject("Quasar");
    const Project behind = listedProject("Nova");
    // One expected menu: top and topIcons match row by row, and once holds the children of the
    // last row, empty when that row has no submenu.
    struct Case {
        const char* name;
        std::string project;
        std::vector<std::string> top;
        std::vector<Icon> topIcons;
        std::vector<std::string> once;
    };
    // The project is looked up by name at each call, because engines, links and reloads change the
    // listed entry between checks.
    const auto check = [&](const Case& each) {
        SCOPED_TRACE(each.name);
        view->versionMenu({10, 10, 32, 32}, project(each.project));
        EXPECT_EQ(labels(view->menu), each.top);
        EXPECT_EQ(icons(view->menu), each.topIcons);
        const Item* once = view->menu.empty() ? nullptr : &view->menu.back();
        EXPECT_EQ(once && !once->children.empty() ? labels(once->children) : std::vector<std::string>(), each.once);
        if (once && !once->children.empty()) {
            EXPECT_TRUE(once->separator);
            EXPECT_FALSE(once->action);
        }
        EXPECT_EQ(view->menuPlacement, 0);
    };

    // These two checks have to run before any engine is added, since they cover the menu with
    // nothing installed.
    check({"no engine, no pin", "Orbit", {"Install engine…"}, {Icon::Download}, {}});
    check({"no engine, a pin", "Comet", {"Install 1.9.0…", "Use Hub default"}, {Icon::Download, Icon::Refresh}, {}});

    addEngine("1.3.0");  // the first engine located becomes the default
    addEngine("1.2.0");
    ASSERT_EQ(view->defaultVersion, "1.3.0");
    // With 1.3.0 as the default, unpinned Orbit has the check mark on "1.3.0  ·  Default". Vega's
    // pin moves the mark to 1.2.0, drops the suffix and adds "Use Hub default". Comet's 1.9.0 is
    // not installed, so no row is marked and an install row comes first.
    const std::vector<Case> local = {
        {"unpinned", "Orbit",
         {"1.3.0  ·  Default", "1.2.0", "Open once with"},
         {Icon::Check, Icon::Package, Icon::ArrowRight},
         {"1.3.0", "1.2.0"}},
        {"pinned to a missing version", "Comet",
         {"Install 1.9.0…", "1.3.0", "1.2.0", "Use Hub default", "Open once with"},
         {Icon::Download, Icon::Package, Icon::Package, Icon::Refresh, Icon::ArrowRight},
         {"1.3.0", "1.2.0"}},
        {"pinned", "Vega",
         {"1.3.0", "1.2.0", "Use Hub default", "Open once with"},
         {Icon::Package, Icon::Check, Icon::Refresh, Icon::ArrowRight},
         {"1.3.0", "1.2.0"}},
    };
    for (const Case& each : local) check(each);

    const std::vector<Case> linked = {
        {"published copy", "Pulsar", {"Open once with 1.3.0", "Open once with 1.2.0"}, {Icon::Check, Icon::Package}, {}},
        // A viewer's record does not stand for a draft: the account is behind it.
        {"draft of a viewer", "Quasar", {"Open offline once with 1.3.0", "Open offline once with 1.2.0"},
         {Icon::Check, Icon::Package}, {}},
        {"draft ahead of the account", "Nova", {"Open offline once with 1.3.0", "Open offline once with 1.2.0"},
         {Icon::Check, Icon::Package}, {}},
    };
    // Matched to the linked cases by index, so a new case needs an entry in both. Every marker is
    // at revision 2: Pulsar's is a viewer's copy, Quasar's is a draft under a viewer's account,
    // and Nova's draft meets an account still at 1.
    const struct {
        bool viewer;
        const char* role;
        std::int64_t accountRevision;
    } links[] = {{true, "viewer", 2}, {false, "viewer", 2}, {false, "owner", 1}};
    for (std::size_t i = 0; i < linked.size(); ++i) {
        // Link and check must alternate: signing in clears the profile's projects and stores one
        // record under the shared Cloud id. Linking all three first would leave Nova's record for
        // every check.
        linkToCloud(linked[i].project, 2, links[i].viewer, links[i].role, links[i].accountRevision);
        check(linked[i]);
    }

    // Any linked project while the account refresh failed: opening once only.
    linkToCloud("Orbit", 2, false, "owner", 2);
    check({"editable draft", "Orbit",
           {"1.3.0  ·  Default", "1.2.0", "Open once with"},
           {Icon::Check, Icon::Package, Icon::ArrowRight},
           {"1.3.0", "1.2.0"}});
    // Nothing but this flag differs from the check above, so the loss of the pinning rows comes
    // from it alone.
    view->refreshFailed = true;
    check({"refresh failed", "Orbit", {"Open once with 1.3.0", "Open once with 1.2.0"}, {Icon::Check, Icon::Package},
           {}});
}

TEST_F(VersionMenuTest, NoMenuForAProjectWithoutItsFile) {
    Project vanished = listedProject("Orbit");
    std::filesystem::remove_all(root / "Orbit");
    view->reload();
    view->versionMenu({10, 10, 32, 32}, project("Orbit"));
    EXPECT_TRUE(view->menu.empty());
}

TEST_F(VersionMenuTest, PinningAndUnpinningChangeThePinFile) {
    // The first engine becomes the default and its row carries the suffix, so the plain label
    // "1.2.0" below names the other engine.
    addEngine("1.3.0");
    addEngine("1.2.0");
    listedProject("Orbit");
    view->versionMenu({10, 10, 32, 32}, project("Orbit"));
    runQueued(actionOf(view->menu, "1.2.0"));
    EXPECT_EQ(shownError(), "");
    EXPECT_EQ(pinOf(root / "Orbit"), "1.2.0");
    EXPECT_EQ(project("Orbit").version, "1.2.0");

    // The menu is built again because "Use Hub default" appears only once the project has a pin.
    view->versionMenu({10, 10, 32, 32}, project("Orbit"));
    runQueued(actionOf(view->menu, "Use Hub default"));
    EXPECT_EQ(shownError(), "");
    EXPECT_FALSE(std::filesystem::exists(root / "Orbit" / "KorvelVersion.txt"));

    // Open once: the editor of that engine, the pin left alone.
    view->versionMenu({10, 10, 32, 32}, project("Orbit"));
    const Item* once = row(view->menu, "Open once with");
    ASSERT_NE(once, nullptr);
    // The same label also stands at the top level, where it pins the project; searching the
    // submenu picks the row that opens once.
    runQueued(actionOf(once->children, "1.2.0"));
    finish();
    EXPECT_EQ(shownError(), "");
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "KorvelEditor");
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", (root / "Orbit" / "Game.korvelproj").string()}));
    EXPECT_FALSE(std::filesystem::exists(root / "Orbit" / "KorvelVersion.txt"));
}

TEST_F(VersionMenuTest, APinChangedOnDiskUnderTheOpenMenuIsLeftAlone) {
    // The order matters: with 1.2.0 as the default, unpinned Vega has a plain "1.3.0" row. The
    // other way round that row would carry the suffix and the exact label would not be found.
    addEngine("1.2.0");
    addEngine("1.3.0");
    listedProject("Orbit", "1.2.0");
    listedProject("Vega");
    linkToCloud("Vega", 2, false, "owner", 2);
    // The cases run in order on shared folders. The second starts from the 1.1.0 the first left in
    // Orbit, and writes 1.3.0 so that the pin differs once more.
    const struct {
        const char* name;
        std::string project;
        std::string row;
        std::function<void()> changeOnDisk;
        std::string message;
        std::string pinAfter;
    } cases[] = {
        {"pin rewritten", "Orbit", "1.3.0",
         [&] { korvel::testing::writeFile(root / "Orbit" / "KorvelVersion.txt", "1.1.0\n"); },
         "Project version changed", "1.1.0"},
        {"pin rewritten before unpinning", "Orbit", "Use Hub default",
         [&] { korvel::testing::writeFile(root / "Orbit" / "KorvelVersion.txt", "1.3.0\n"); },
         "Project version changed", "1.3.0"},
        {"draft became a published copy", "Vega", "1.3.0",
         [&] {
             korvel::testing::writeMarker(root / "Vega",
                                          korvel::testing::cloudMarker(kCloudId, 2, 2, true, kTestServer));
         },
         "Project access changed. Refresh the project and try again.", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        view->versionMenu({10, 10, 32, 32}, project(each.project));
        const Item* chosen = row(view->menu, each.row);
        ASSERT_NE(chosen, nullptr);
        // The change falls between building the menu and running its action, so the action meets a
        // disk that no longer matches what the menu was built from.
        each.changeOnDisk();
        runQueued(chosen->action);
        EXPECT_EQ(shownError(), each.message);
        // The pin must be what the change on disk left. Vega never had one, so an empty string
        // shows that 1.3.0 was not written.
        EXPECT_EQ(pinOf(root / each.project), each.pinAfter);
    }
}

}  // namespace
}  // namespace hub::testing
