// Covers through the View: what a tile shows, the cover menu, and setting a cover with its
// confirmation and checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "platform/names.h"
#include "render/ryx/colour.h"
#include "tests/gui/covers_fixture.h"
#include "tests/support/engine_folder.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::writeFile;

// Runs a View over project folders and PNG files on disk and checks the colour a tile ends up
// with, the cover menu's entries and the bytes left in the cover files. Covers are solid colours,
// so a sampled pixel, unpacked from its lowest byte up, tells which file or render is on show.
// Renders arrive in the background: a test waits on the image future and then polls, because
// polling hands the result to the tile. Setting a cover goes through setCover, which writes at
// once, opens a dialog to confirm, or throws its refusal.
Rgba rgbaOf(std::uint32_t colour) {
    return {static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF),
            static_cast<int>(colour >> 24)};
}

class CoverViewTest : public CoverTest {
protected:
    // The labels of the cover menu of the project.
    std::vector<std::string> menuLabels(const Project& shown) {
        // coverMenu leaves its items in view->menu, where they stay after this helper returns.
        // That is why runMenuItem can follow menuLabels without opening the menu again.
        view->coverMenu({0, 0, 10, 10}, shown);
        std::vector<std::string> labels;
        for (const Item& item : view->menu) labels.push_back(item.label);
        return labels;
    }

    void runMenuItem(const std::string& label) {
        for (const Item& item : view->menu) {
            if (item.label == label) {
                // The item is a reference into view->menu, so its action is copied before the menu
                // is cleared. The return after the call matters too: the loop's iterators are
                // invalid once the vector is emptied.
                const std::function<void()> action = item.action;
                view->menu.clear();
                action();
                return;
            }
        }
        // FAIL returns from this helper alone; the calling test goes on, and its next expectations
        // report what the missing item left undone.
        FAIL() << "the menu has no item " << label;
    }
};

TEST_F(CoverViewTest, TheLocalCoverShowsUntilTheProjectCoverIsChosen) {
    const fs::path folder = listedProject("Orbit").file.parent_path();
    // The file under .korvel is the local cover and the one beside the project file is the shared
    // one. Their different colours tell which of them was painted.
    writeFile(folder / ".korvel" / "Cover.png", solidPng(960, 540, kRed));
    writeFile(folder / "Cover.png", solidPng(960, 540, kBlue));
    view->reload();
    EXPECT_EQ(coverColour(project("Orbit")), kRed);
    // A project without a Cloud link may change its shared cover.
    const std::vector<std::string> shared{"Choose project cover\xE2\x80\xA6", "Use local as project cover",
                                          "Choose local cover\xE2\x80\xA6"};
    // The last entry is the switch between the two covers; the three before it must stay the same
    // whichever cover is on show.
    std::vector<std::string> expected = shared;
    expected.push_back("Show project cover");
    EXPECT_EQ(menuLabels(project("Orbit")), expected);
    runMenuItem("Show project cover");
    EXPECT_EQ(coverColour(project("Orbit")), kBlue);
    // The switch names the cover a click would bring up, not the current one, so with blue showing
    // it offers the local cover again.
    expected.back() = "Show local cover";
    EXPECT_EQ(menuLabels(project("Orbit")), expected);
}

TEST_F(CoverViewTest, AProjectWithoutCoverFilesShowsWhatTheEditorRenders) {
    const fs::path engine = root / "engine";
    korvel::testing::makeReadyEngine(engine, Json{{"version", "1.0.0"}, {"channel", "stable"}, {"projectCover", true}});
    writeFile(root / "green.png", solidPng(480, 270, kGreen));
    // The editor of this engine puts out green.png, and the project has no cover files, so green
    // on the tile can have come from nowhere but the editor.
    korvel::testing::makeEngineFolder(engine, {korvel::names::Program::Editor},
                                      Json{{"KorvelEditor", Json{{"stdoutFile", (root / "green.png").string()}}}});
    hub->registerRuntime(engine);
    const Project& orbit = listedProject("Orbit");
    // The sample lies near the corner, away from the icon in the middle of an empty tile. By the
    // time this paint returns the render must be in flight, as the assertion on the future checks.
    const Rgba placeholder = coverColour(orbit, 0.02f, 0.02f);
    EXPECT_NE(placeholder, kGreen);
    ASSERT_TRUE(view->projectCoverLoad.image.valid());
    // wait blocks until the image is there but leaves the future valid. pollProjectResult then
    // takes the result, which is why the future is no longer valid afterwards and the same spot
    // turns green.
    view->projectCoverLoad.image.wait();
    view->pollProjectResult();
    EXPECT_FALSE(view->projectCoverLoad.image.valid());
    EXPECT_EQ(coverColour(orbit, 0.02f, 0.02f), kGreen);
}

// Every focus gain reloads: a render started before it still lands on the tile, and neither a
// render in flight nor a failed one runs the editor again for files that did not change.
TEST_F(CoverViewTest, AReloadKeepsTheRenderOfUnchangedFilesAndRunsTheEditorOnce) {
    const fs::path engine = root / "engine";
    korvel::testing::makeReadyEngine(engine, Json{{"version", "1.0.0"}, {"channel", "stable"}, {"projectCover", true}});
    writeFile(root / "green.png", solidPng(480, 270, kGreen));
    hub->registerRuntime(engine);
    struct Case {
        const char* name;
        Json editor;
        // Whether the tile ends up green once the render has been taken.
        bool shown;
    };
    // Both editors put out the same green image and differ in the exit code, so the second case
    // proves that the output of a failed run is not shown.
    const Case cases[] = {
        {"Rendered", Json{{"stdoutFile", (root / "green.png").string()}}, true},
        {"Failed", Json{{"stdoutFile", (root / "green.png").string()}, {"exit", 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = root / (std::string(c.name) + ".log");
        // The one registered engine is set up anew for each case, with a log of its own, so that
        // the runs of one case are not counted in the other.
        korvel::testing::makeEngineFolder(engine, {korvel::names::Program::Editor},
                                          Json{{"log", log.string()}, {"KorvelEditor", c.editor}});
        const Project& listed = listedProject(c.name);
        EXPECT_NE(coverColour(listed, 0.02f, 0.02f), kGreen);
        ASSERT_TRUE(view->projectCoverLoad.image.valid());
        view->projectCoverLoad.image.wait();
        // The render has finished but nobody has polled yet, so this reload falls between the two.
        // The result must outlive it.
        view->reload();
        coverColour(project(c.name));
        // The paint after the reload had its chance to start a second render. If one is running it
        // is waited for, so that it would show up in the log and fail the count below.
        if (view->projectCoverLoad.image.valid()) view->projectCoverLoad.image.wait();
        view->pollProjectResult();
        EXPECT_EQ(coverColour(project(c.name), 0.02f, 0.02f) == kGreen, c.shown);
        view->reload();
        coverColour(project(c.name));
        // With the result taken, another reload and paint must start nothing, and that holds for
        // the failed render as well: it is remembered and not tried again.
        EXPECT_FALSE(view->projectCoverLoad.image.valid());
        const std::string runs = readText(log);
        // The log grows by one line for a run of the editor, so a second run would make the count
        // 2.
        EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 1) << runs;
    }
}

TEST_F(CoverViewTest, WithoutCoverOrRenderingTheTileIsHatched) {
    const Project& orbit = listedProject("Orbit");
    // The fill, a hatch line and the icon each show somewhere along the middle row.
    std::vector<Rgba> seen;
    // From 0.05 to 0.95 in steps of 0.003 makes about 300 samples across the tile, dense enough to
    // land on thin hatch strokes as well as on the gaps between them.
    for (float across = 0.05f; across < 0.95f; across += 0.003f) seen.push_back(coverColour(orbit, across, 0.5f));
    const Rgba fill = rgbaOf(view->raised);
    // The expected hatch colour repeats the blend the tile is drawn with, so a change of the 0.24
    // there has to be made here too.
    const Rgba hatch = rgbaOf(ryx::mix(view->raised, view->canvas.theme().line, 0.24f));
    const Rgba icon = rgbaOf(view->muted);
    // Strokes fade at their edges, so only their colour counts, not their cover.
    const auto shows = [&](Rgba wanted) {
        return std::any_of(seen.begin(), seen.end(), [&](const Rgba& got) {
            return got[0] == wanted[0] && got[1] == wanted[1] && got[2] == wanted[2];
        });
    };
    EXPECT_TRUE(shows(fill));
    EXPECT_TRUE(shows(hatch));
    EXPECT_TRUE(shows(icon));
}

TEST_F(CoverViewTest, TheSameLocalCoverIsNotWrittenAgainNorAskedAbout) {
    const fs::path folder = listedProject("Orbit").file.parent_path();
    // The same bytes serve as the stored cover and as the chosen file, since equal content is what
    // makes the write and the question needless.
    const std::string png = solidPng(64, 36, kRed);
    writeFile(folder / ".korvel" / "Cover.png", png);
    writeFile(root / "chosen.png", png);
    // An older time than any write now, so a rewrite would show.
    const fs::file_time_type before = fs::last_write_time(folder / ".korvel" / "Cover.png") - std::chrono::hours(1);
    fs::last_write_time(folder / ".korvel" / "Cover.png", before);
    view->setCover(project("Orbit"), root / "chosen.png", true);
    EXPECT_FALSE(view->dialog.has_value());
    // The user still gets the message of success, although the unchanged time below shows that the
    // file was not touched.
    EXPECT_EQ(view->status, "Local cover updated.");
    EXPECT_EQ(fs::last_write_time(folder / ".korvel" / "Cover.png"), before);
}

TEST_F(CoverViewTest, ANewLocalCoverIsWrittenAtOnceAndAnotherOneAfterConfirming) {
    const fs::path folder = listedProject("Orbit").file.parent_path();
    writeFile(root / "red.png", solidPng(64, 36, kRed));
    writeFile(root / "blue.png", solidPng(64, 36, kBlue));
    // No local cover exists yet, so there is nothing to lose and setCover writes without asking.
    // The file is stored byte for byte.
    view->setCover(project("Orbit"), root / "red.png", true);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_EQ(readText(folder / ".korvel" / "Cover.png"), readText(root / "red.png"));
    EXPECT_EQ(coverColour(project("Orbit")), kRed);

    view->setCover(project("Orbit"), root / "blue.png", true);
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_EQ(view->dialog->title, "Replace local cover?");
    EXPECT_EQ(view->dialog->confirm, "Replace");
    EXPECT_EQ(view->dialog->lines, (std::vector<std::string>{"Orbit", (folder / ".korvel" / "Cover.png").string()}));
    // Opening the dialog has changed nothing on disk: red stays until onConfirm runs.
    EXPECT_EQ(readText(folder / ".korvel" / "Cover.png"), readText(root / "red.png"));
    // The dialog is moved out and the optional emptied before the callback runs, so the callback
    // is not destroyed while it executes and may itself touch view->dialog.
    const Dialog ask = std::move(*view->dialog);
    view->dialog.reset();
    ask.onConfirm("", "");
    EXPECT_EQ(readText(folder / ".korvel" / "Cover.png"), readText(root / "blue.png"));
    EXPECT_EQ(view->status, "Local cover updated.");
    EXPECT_EQ(coverColour(project("Orbit")), kBlue);
}

TEST_F(CoverViewTest, ACoverChangedUnderTheOpenDialogIsLeftAlone) {
    const fs::path folder = listedProject("Orbit").file.parent_path();
    writeFile(folder / ".korvel" / "Cover.png", solidPng(64, 36, kRed));
    writeFile(root / "blue.png", solidPng(64, 36, kBlue));
    view->setCover(project("Orbit"), root / "blue.png", true);
    ASSERT_TRUE(view->dialog.has_value());
    const std::string edited = solidPng(64, 36, kGreen);
    // The question was asked about the red cover. Writing green now means that confirming would
    // destroy an image the user was never asked about.
    writeFile(folder / ".korvel" / "Cover.png", edited);
    const Dialog ask = std::move(*view->dialog);
    view->dialog.reset();
    try {
        ask.onConfirm("", "");
        // ADD_FAILURE does not leave the test, so the file's content is still checked below when
        // no error was thrown.
        ADD_FAILURE() << "the changed cover was replaced";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cover changed. Choose the cover again.");
    }
    // Green must survive: neither the chosen blue nor the red from the time of the question may be
    // in the file.
    EXPECT_EQ(readText(folder / ".korvel" / "Cover.png"), edited);
}

TEST_F(CoverViewTest, CoversThatCannotBeReplacedAreRefusedBeforeAsking) {
    const std::string refused = "Cannot replace this Cover.png. Check the file in the file manager.";
    writeFile(root / "blue.png", solidPng(64, 36, kBlue));
    struct Case {
        const char* why;
        bool local;
        // Brings the target path into the state that setCover has to refuse.
        std::function<void(const fs::path& target)> make;
        std::string message;
    };
    const Case cases[] = {
        {"a second hard link", false,
         [](const fs::path& target) {
             writeFile(target, solidPng(64, 36, kRed));
             // The cover now has two names for one file, so its link count is 2 while its content
             // is an ordinary PNG.
             fs::create_hard_link(target, target.parent_path() / "Copy.png");
         },
         refused},
        {"a clear write bit", true,
         [](const fs::path& target) {
             writeFile(target, solidPng(64, 36, kRed));
             fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
         },
         refused},
        {"a link", true,
         [this](const fs::path& target) {
             writeFile(root / "real.png", solidPng(64, 36, kRed));
             // Creating a link does not create its parent folders, so .korvel has to be there
             // first.
             fs::create_directories(target.parent_path());
             fs::create_symlink(root / "real.png", target);
         },
         refused},
        {"a folder in its place", false, [](const fs::path& target) { fs::create_directories(target); }, refused},
        {"a text file chosen", true, [](const fs::path&) {}, "Choose a PNG file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A project of its own for each case, Case1 to Case5, keeps the odd target of one from
        // reaching the next.
        const std::string name = "Case" + std::to_string(++n);
        const Project& listed = listedProject(name);
        const fs::path folder = listed.file.parent_path();
        const fs::path target = c.local ? folder / ".korvel" / "Cover.png" : folder / "Cover.png";
        c.make(target);
        // The target cases choose a valid PNG, so the refusal must come from the target. The last
        // case leaves the target alone and chooses the project file itself, which is no PNG.
        const fs::path chosen = c.message == refused ? root / "blue.png" : listed.file;
        try {
            view->setCover(project(name), chosen, c.local);
            ADD_FAILURE() << "the cover was set";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_FALSE(view->dialog.has_value());
    }
}

TEST_F(CoverViewTest, NoCoverIsStoredInsideALinkedProjectFolder) {
    const fs::path real = root / "real";
    korvel::testing::writeProject(real, "Linked");
    fs::create_directory_symlink(real, root / "Linked");
    // The project is tracked by the path through the link, so its folder as the View knows it is
    // the link and not the folder behind it.
    hub->track(root / "Linked" / "Game.korvelproj", false);
    view->reload();
    writeFile(root / "blue.png", solidPng(64, 36, kBlue));
    try {
        view->setCover(project("Linked"), root / "blue.png", true);
        ADD_FAILURE() << "the cover was set";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot store a cover inside a linked directory");
    }
    // Looking through the real path shows that nothing was written behind the link before the
    // refusal.
    EXPECT_FALSE(fs::exists(real / ".korvel" / "Cover.png"));
}

}  // namespace
}  // namespace hub::testing
