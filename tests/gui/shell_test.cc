// The desktop services the hub calls: the project pickers over a fake zenity, the real
// clipboard of the private X server, and the file manager and browser over a fake xdg-open.
#include "gui/shell.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <thread>

#include "tests/gui/view_fixture.h"
#include "tests/support/failure.h"
#include "tests/support/fake_xdg_open.h"
#include "tests/support/fake_zenity.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;

// Runs the pickers against a real window and a scripted zenity. A test gives one answer through
// pick() and then reads the command line that the call produced.
class ShellTest : public ViewTest {
protected:
    // The fake names a display of its own; the window needs the private server's.
    void SetUp() override {
        ViewTest::SetUp();
        zenityFake.emplace(root / "zenity");
    }
    void TearDown() override {
        zenityFake.reset();
        ViewTest::TearDown();
    }

    // The picker's answer: a chosen path on standard output, or the exit code alone.
    std::filesystem::path pick(bool save, const Project& project, std::int64_t revision, int exitCode,
                               const std::string& output) {
        // The answer must be in place before the call, because the picker runs zenity and reads
        // its output before it returns.
        zenityFake->answers({{exitCode, output}});
        return chooseProjectLocation(*window, "New project — name the new folder", save, project, revision);
    }
    // Needs at least one earlier run, since back() on an empty list is undefined.
    std::vector<std::string> lastZenityArguments() const { return zenityFake->calls().back().arguments; }

    std::optional<korvel::testing::FakeZenity> zenityFake;
};

// Compares whole arguments, so "--save" is not satisfied by a longer option that begins the same
// way.
bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(ShellTest, TheSavePickerProposesANameBesideTheProject) {
    Project local;
    local.file = "/games/Space/Game.korvelproj";
    Project cloudOnly;
    // A project without a local file gets a general name, and this one must not turn up in the
    // proposal: the expected text is "Cloud Project r4", not "Space r4".
    cloudOnly.name = "Space";
    const struct {
        const Project* project;
        // Revision 0 asks for a plain copy and any other number is put in the name. From
        // /games/Space/Game.korvelproj the folder gives "/games/Space Copy" for 0 and
        // "/games/Space r4" for 4.
        std::int64_t revision;
        const char* filename;
    } cases[] = {{&local, 0, "--filename=/games/Space Copy"},
                 {&local, 4, "--filename=/games/Space r4"},
                 {&cloudOnly, 0, "--filename=New Project"},
                 {&cloudOnly, 4, "--filename=Cloud Project r4"}};
    // Not created on disk, because save mode refuses a name that exists.
    const std::filesystem::path chosen = root / "games" / "New";
    for (const auto& c : cases) {
        EXPECT_EQ(pick(true, *c.project, c.revision, 0, chosen.string() + "\n"), chosen) << c.filename;
        const std::vector<std::string> arguments = lastZenityArguments();
        EXPECT_TRUE(has(arguments, c.filename)) << c.filename;
        EXPECT_TRUE(has(arguments, "--save"));
        EXPECT_TRUE(has(arguments, "--modal"));
        // --attach takes the X window id and, together with --modal, ties the dialog to the hub's
        // window.
        EXPECT_TRUE(has(arguments, "--attach=" + std::to_string(window->nativeHandle().window)));
        EXPECT_TRUE(has(arguments, "--title=New project — name the new folder"));
    }
}

TEST_F(ShellTest, TheOpenPickerFiltersProjectFiles) {
    // The test does not create this file, and the path still comes back: open mode returns the
    // choice without looking for it.
    const std::filesystem::path manifest = root / "Game.korvelproj";
    EXPECT_EQ(pick(false, Project(), 0, 0, manifest.string() + "\n"), manifest);
    const std::vector<std::string> arguments = lastZenityArguments();
    EXPECT_TRUE(has(arguments, "--file-filter=Korvel projects | *.korvelproj"));
    EXPECT_FALSE(has(arguments, "--save"));
}

TEST_F(ShellTest, TakenNamesCancelsAndNoWayToAsk) {
    std::filesystem::create_directories(root / "taken");
    writeText(root / "file", "x");
    // A link to nowhere counts as absent for exists(), which follows links. The name is taken all
    // the same, so the check has to look at the link itself.
    std::filesystem::create_symlink(root / "nowhere", root / "dangling");
    for (const char* name : {"taken", "file", "dangling"}) {
        EXPECT_EQ(failureOf([&] { pick(true, Project(), 0, 0, (root / name).string() + "\n"); }),
                  "That name is taken. Choose a new folder name.")
            << name;
    }
    // An existing file is what open mode is for.
    EXPECT_EQ(pick(false, Project(), 0, 0, (root / "file").string() + "\n"), root / "file");
    // Exit code 1 is the user's cancel: an empty path and no error.
    EXPECT_TRUE(pick(true, Project(), 0, 1, "").empty());
    // Exit code 0 is not enough. The output must be an absolute path, so a relative one or none at
    // all is a failure and is not mistaken for a cancel.
    for (const char* answer : {"relative/path\n", ""}) {
        EXPECT_EQ(failureOf([&] { pick(true, Project(), 0, 0, answer); }), "Cannot show the project picker") << answer;
    }
    EXPECT_EQ(failureOf([&] { pick(false, Project(), 0, 5, ""); }), "Cannot show the project picker");
    ::unsetenv("DISPLAY");
    // A good answer is ready, yet without a display the picker must fail.
    EXPECT_EQ(failureOf([&] { pick(false, Project(), 0, 0, "/x\n"); }), "Cannot show the project picker");
}

TEST_F(ShellTest, TheClipboardHoldsTheCopiedText) {
    copyToClipboard(*view, "korvel-project://cloud/0b5e7e2c-0000-4000-8000-000000000001");
    // Read back through GLFW from the same window, and compared by content because the call
    // returns a C string.
    EXPECT_STREQ(glfwGetClipboardString(window->glfwWindow()),
                 "korvel-project://cloud/0b5e7e2c-0000-4000-8000-000000000001");
    EXPECT_EQ(view->status, "Copied to clipboard.");
    EXPECT_FALSE(view->statusError);
}

// Adds a fake xdg-open to the shell fixture. The hub starts it detached, so a test has to go
// through opened() to wait for the runs before it compares them.
class DesktopOpenTest : public ShellTest {
protected:
    // Each xdg-open run's arguments, once the detached runs have ended.
    std::vector<std::vector<std::string>> opened(std::size_t count) const {
        // Waits at most 400 times 10 ms, about four seconds. After that it returns what has been
        // logged, so a missing run fails the comparison instead of hanging the test.
        for (int tries = 0; xdgOpen->calls().size() < count && tries < 400; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::vector<std::string>> runs;
        for (const korvel::testing::FakeCall& call : xdgOpen->calls()) runs.push_back(call.arguments);
        return runs;
    }
    void SetUp() override {
        ShellTest::SetUp();
        xdgOpen.emplace(root / "xdg");
    }
    void TearDown() override {
        xdgOpen.reset();
        ShellTest::TearDown();
    }

    std::optional<korvel::testing::FakeXdgOpen> xdgOpen;
};

TEST_F(DesktopOpenTest, AFileIsShownByItsFolderNeverOpened) {
    std::filesystem::create_directories(root / "games" / "Space");
    writeText(root / "games" / "Space" / "Game.korvelproj", "korvel-project 3\n");
    showInExplorer(root / "games" / "Space");
    showInExplorer(root / "games" / "Space" / "Game.korvelproj");
    // The folder is passed as it is, the file as its parent folder. Both runs therefore have the
    // same argument, and it does not matter which of them is logged first.
    EXPECT_EQ(opened(2), (std::vector<std::vector<std::string>>{{(root / "games" / "Space").string()},
                                                                {(root / "games" / "Space").string()}}));
    // A relative path, a missing one, and one that is neither a folder nor a regular file.
    for (const std::filesystem::path& path :
         {std::filesystem::path("games/Space"), root / "missing", std::filesystem::path("/dev/null")}) {
        EXPECT_EQ(failureOf([&] { showInExplorer(path); }), "Cannot show this location in the file manager") << path;
    }
    ::setenv("PATH", (root / "empty").c_str(), 1);
    // With PATH pointing at a folder that has no xdg-open, the start itself fails, and that must
    // be reported although the process is detached.
    EXPECT_EQ(failureOf([&] { showInExplorer(root / "games"); }), "Cannot show this location in the file manager");
    // Still the two runs from above: none of the refused paths got as far as xdg-open.
    EXPECT_EQ(opened(2).size(), 2u);
}

TEST_F(DesktopOpenTest, CloudPagesOpenOnTheServerInForce) {
    view->reload();
    ASSERT_EQ(view->server, "http://127.0.0.1:9");
    // An empty ID opens the profile page, a project ID that project's members page.
    openCloudPage(*view, "");
    EXPECT_TRUE(view->webPageOpened);
    openCloudPage(*view, "0b5e7e2c-0000-4000-8000-000000000001");
    EXPECT_EQ(opened(2), (std::vector<std::vector<std::string>>{
                             {"http://127.0.0.1:9/#profile"},
                             {"http://127.0.0.1:9/#members/0b5e7e2c-0000-4000-8000-000000000001"}}));

    // The same ID in capitals is refused: the hexadecimal digits must be lower case.
    EXPECT_EQ(failureOf([&] { openCloudPage(*view, "0B5E7E2C-0000-4000-8000-000000000001"); }),
              "Invalid Cloud project ID");
    ::setenv("KORVEL_CLOUD_URL", "http://localhost:9", 1);
    // The environment now names another server than the one the View loaded. Opening is refused
    // until a reload brings the two together.
    EXPECT_EQ(failureOf([&] { openCloudPage(*view, ""); }), "Review the Cloud server in Settings");
    view->reload();
    ::setenv("PATH", (root / "empty").c_str(), 1);
    // Cleared because the earlier pages set it. A browser that could not be started must leave it
    // false.
    view->webPageOpened = false;
    EXPECT_EQ(failureOf([&] { openCloudPage(*view, ""); }), "Cannot open Korvel Cloud in your browser");
    EXPECT_FALSE(view->webPageOpened);
}

}  // namespace
}  // namespace hub::testing
