// The Installs page: its header by catalog and installations, one row per installation with its
// state, the installation menu by kind, Locate's picker and the uninstall dialog and job.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <optional>

#include "core/launch.h"
#include "tests/gui/installs_fixture.h"
#include "tests/support/fake_xdg_open.h"
#include "tests/support/fake_zenity.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::Json;

// Goes through the four combinations of catalog and engine. Locate is present in each; the second
// button's label depends on both, and without either there is no second button.
TEST_F(InstallsTest, TheHeaderFollowsTheCatalogAndTheInstallations) {
    struct Case {
        bool catalog, installed;
        std::vector<std::string> buttons;  // the header's labels from the left
        // Left edge of the Locate button. Alone it is 130 wide and ends at kRight; beside a second
        // button it shrinks to 106 and starts at kRight - 246.
        float locateX;
    } cases[] = {
        {false, false, {"Locate"}, kRight - 130},
        {true, false, {"Locate", "All versions"}, kRight - 246},
        {false, true, {"Locate", "Set catalog"}, kRight - 246},
        {true, true, {"Locate", "Install engine"}, kRight - 246},
    };
    const fs::path catalog = root / "cat" / "catalog.json";
    korvel::testing::buildPackages(catalog, {enginePackage("1.4.0")});
    for (const Case& c : cases) {
        // Removes the engine the previous case may have put there, since the cases share one root
        // folder.
        fs::remove_all(root / "program");
        if (c.installed) bundled("1.0.0");
        hub->setFeed(c.catalog ? catalog.string() : "");
        view->reload();
        paint(0, 0);
        std::vector<std::string> header;
        for (const drevo::DrawnText& text : drawn) {
            // The x limit of 878 keeps only the buttons at the right end and drops other header
            // text further left.
            if (text.box.y < 76 && text.box.x >= kRight - 250) header.push_back(text.text);
        }
        EXPECT_EQ(header, c.buttons) << c.catalog << c.installed;
        // The button's label is centred in its box.
        const drevo::DrawnText* locate = textNamed("Locate");
        ASSERT_NE(locate, nullptr);
        const float locateWidth = c.locateX == kRight - 130 ? 130.0f : 106.0f;
        // The label's middle is 11 units right of the box's middle. Beside a second button that is
        // 882 + 53 + 11 = 946.
        EXPECT_NEAR(locate->box.x + locate->box.width / 2, c.locateX + locateWidth / 2 + 11, 2) << c.catalog;
        // Without an installation the engine offer fills the page.
        EXPECT_EQ(textNamed("Version") != nullptr, c.installed);
        EXPECT_EQ(textNamed("Korvel Engine") != nullptr, !c.installed);
    }
    // Hovering Locate names the program it looks for; the catalog's button says where it leads.
    paint(kRight - 193, 38);
    // The last case is still in force here, with a catalog and an engine, so Locate's middle is
    // 882 + 53 = 935, which is kRight - 193.
    EXPECT_EQ(view->tooltip, "Locate KorvelEditor");
    paint(kRight - 65, 38);
    EXPECT_EQ(view->tooltip, "Browse releases");
    hub->setFeed("");
    view->reload();
    paint(kRight - 65, 38);
    EXPECT_EQ(view->tooltip, "Updates disabled");
    click(kRight - 65, 38);
    // Page 2 is Settings, where a catalog can be set.
    EXPECT_EQ(view->page, 2);
}

TEST_F(InstallsTest, EachRowShowsTheVersionItsStateTheChannelAndTheFolder) {
    bundled("1.0.0");
    installManaged({"1.4.0", "1.3.0"});
    // Broken only after installing, so the version stays in the list but is no longer ready.
    breakEngine(managedFolder("1.3.0"));
    const fs::path nightly = located("nightly", "2.0.0", "nightly");
    hub->setDefault(managedFolder("1.4.0"));
    view->reload();
    paint(0, 0);
    struct Row {
        std::vector<std::string> texts;
        std::uint32_t state;  // the sub-label's colour, or the version's without one
    };
    // Rows run from the highest version down, whichever way an engine came into the list. A
    // channel such as "nightly" is drawn as written, while "stable" becomes "Stable".
    const Row rows[] = {
        {{"2.0.0", "nightly", nightly.string()}, view->foreground},
        {{"1.4.0", "Default", "Stable", managedFolder("1.4.0").string()}, view->accent},
        {{"1.3.0", "Incomplete", "Stable", managedFolder("1.3.0").string()}, view->signal},
        {{"1.0.0", "Stable", (root / "program").string()}, view->foreground},
    };
    ASSERT_EQ(view->installs.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const float top = 132 + 60 * static_cast<float>(i);
        EXPECT_EQ(textsIn(top), rows[i].texts) << i;
        const drevo::DrawnText* version = textNamed(rows[i].texts[0]);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->colour, view->foreground);
        // The sub-label is the only optional text, so four texts mean that the row has one.
        const bool labelled = rows[i].texts.size() == 4;
        if (labelled) {
            // textNamed() returns the first match in the whole frame. That is enough because
            // "Default" and "Incomplete" each occur in one row only.
            const drevo::DrawnText* sub = textNamed(rows[i].texts[1]);
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->colour, rows[i].state) << i;
            // The version moves up to make room for the sub-label.
            EXPECT_EQ(version->box.y, top + 8) << i;
        } else {
            // Without a sub-label the version is centred: 30 to the middle of the row, less 12.
            EXPECT_EQ(version->box.y, top + 18) << i;
        }
    }
}

// Set as default needs a ready engine, Repair a managed one and a catalog to fetch from. Uninstall
// is for managed versions, Remove from Hub for builds located by hand, and the engine in the
// program folder gets neither.
TEST_F(InstallsTest, TheMenuOffersWhatEachKindOfInstallationAllows) {
    bundled("1.0.0");
    installManaged({"1.4.0", "1.3.0"});
    breakEngine(managedFolder("1.3.0"));
    located("ready", "2.0.0", "local");
    const fs::path broken = located("broken", "1.9.0", "local");
    breakEngine(broken);
    struct Case {
        std::string version;
        bool catalog;
        std::vector<std::string> rows;
    } cases[] = {
        {"2.0.0", true, {"Set as default", "Show in file manager", "Remove from Hub"}},
        {"1.9.0", true, {"Show in file manager", "Remove from Hub"}},
        {"1.4.0", true, {"Set as default", "Show in file manager", "Repair", "Uninstall…"}},
        {"1.4.0", false, {"Set as default", "Show in file manager", "Uninstall…"}},
        {"1.3.0", true, {"Show in file manager", "Repair", "Uninstall…"}},
        {"1.0.0", true, {"Set as default", "Show in file manager"}},
    };
    for (const Case& c : cases) {
        hub->setFeed(c.catalog ? catalogPath().string() : "");
        view->reload();
        // The row is looked up by version, because its place on the page follows the list's order
        // and not the order of creation above.
        const auto row = std::find_if(view->installs.begin(), view->installs.end(),
                                      [&](const Runtime& install) { return install.version == c.version; });
        ASSERT_NE(row, view->installs.end()) << c.version;
        const auto index = static_cast<std::size_t>(row - view->installs.begin());
        // Clears the previous case's menu, so that the labels read below can only come from this
        // click.
        view->menu.clear();
        paint(optionsX(), rowY(index));
        EXPECT_EQ(view->tooltip, "Installation options");
        click(optionsX(), rowY(index));
        EXPECT_EQ(menuLabels(), c.rows) << c.version << " " << c.catalog;
        // Anchored at the row's options button.
        EXPECT_EQ(view->menuAnchor.y, 132 + 60 * static_cast<float>(index) + 14) << c.version;
        // The anchor is 16 left of and 16 above the options button's centre. For row 1 that is x =
        // 1096 and y = 206.
        EXPECT_EQ(view->menuAnchor.x, kRight - 32);

        // A right-click anywhere on the row opens the same menu at the same place.
        view->menu.clear();
        // 20 below the row's middle is still inside its 60 units but away from the options button,
        // which shows that the whole row reacts and that the anchor does not follow the pointer.
        rightClick(kLeft + 300, rowY(index) + 20);
        view->runPending();
        EXPECT_EQ(menuLabels(), c.rows) << c.version;
        EXPECT_EQ(view->menuAnchor.y, 132 + 60 * static_cast<float>(index) + 14);
    }
    // Outside every row a right-click opens nothing.
    view->menu.clear();
    // y = 100 is below the header and above the first row, which starts at 132.
    rightClick(kLeft + 300, 100);
    view->runPending();
    EXPECT_TRUE(view->menu.empty());
}

TEST_F(InstallsTest, TheMenuRowsChangeTheHubAndTheList) {
    installManaged({"1.4.0", "1.3.0"});
    const fs::path build = located("build", "2.0.0", "local");
    // Stands in for the desktop's xdg-open and records its calls, so no real file manager opens.
    korvel::testing::FakeXdgOpen xdgOpen(root / "xdg");
    // Searches the current list each time, since a menu action may change it and move the rows.
    const auto openRow = [&](const std::string& version) {
        view->menu.clear();
        for (std::size_t i = 0; i < view->installs.size(); ++i) {
            if (view->installs[i].version == version) click(optionsX(), rowY(i));
        }
    };

    openRow("1.3.0");
    choose("Set as default");
    // The setting stores the engine's folder, while the view keeps the version it resolves to.
    EXPECT_EQ(hub->settings().getString("default", ""), managedFolder("1.3.0").string());
    EXPECT_EQ(view->defaultVersion, "1.3.0");

    openRow("1.4.0");
    choose("Show in file manager");
    // The opener runs as a separate process, so its call may be recorded late. The wait polls
    // every 10 ms and gives up after about 10 seconds.
    for (int tries = 0; xdgOpen.calls().empty() && tries < 1000; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(xdgOpen.calls().size(), 1u);
    EXPECT_EQ(xdgOpen.calls()[0].arguments, std::vector<std::string>{managedFolder("1.4.0").string()});

    openRow("1.4.0");
    // This copy is intact: Repair is offered for a ready managed version too.
    choose("Repair");
    EXPECT_EQ(view->busyLabel, "Repairing Korvel 1.4.0");
    finishJob();
    EXPECT_EQ(view->status, "Korvel 1.4.0 repaired.");
    EXPECT_FALSE(view->statusError);
    // Cleared so that the check at the end sees only what the removal leaves behind.
    view->status.clear();

    openRow("2.0.0");
    choose("Remove from Hub");
    EXPECT_TRUE(fs::exists(build / "KorvelRuntime.json"));  // only the registration goes
    EXPECT_EQ(view->installs.size(), 2u);
    EXPECT_TRUE(view->status.empty()) << view->status;
}

TEST_F(InstallsTest, UninstallAsksFirstThenRemovesTheVersionInAJob) {
    installManaged({"1.4.0", "1.3.0"});
    // Row 0 is 1.4.0, the higher of the two versions.
    click(optionsX(), rowY(0));
    choose("Uninstall…");
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_EQ(view->dialog->title, "Uninstall Korvel 1.4.0?");
    EXPECT_EQ(view->dialog->confirm, "Uninstall");
    EXPECT_TRUE(view->dialog->label1.empty());
    EXPECT_TRUE(view->dialog->lines.empty());
    EXPECT_TRUE(view->dialog->choices.empty());
    // Asking removes nothing.
    EXPECT_TRUE(fs::exists(managedFolder("1.4.0")));

    // Copied out first, because reset() destroys the dialog together with the callback stored in
    // it.
    const std::function<void(std::string, std::string)> confirm = view->dialog->onConfirm;
    view->dialog.reset();
    // The dialog has no input fields, so both arguments are empty.
    confirm("", "");
    EXPECT_EQ(view->busyLabel, "Removing Korvel 1.4.0");
    finishJob();
    EXPECT_FALSE(fs::exists(managedFolder("1.4.0")));
    EXPECT_TRUE(fs::exists(managedFolder("1.3.0")));
    ASSERT_EQ(view->installs.size(), 1u);
    EXPECT_EQ(view->installs[0].version, "1.3.0");
    // A successful uninstall leaves no message, unlike an install or a repair; the missing row is
    // the only sign.
    EXPECT_TRUE(view->status.empty()) << view->status;
}

TEST_F(InstallsTest, AnUninstallOfAVersionInUseShowsWhatHoldsItAndRemovesNothing) {
    installManaged({"1.4.0"});
    korvel::Job job = korvel::Job::create();
    const fs::path editor = managedFolder("1.4.0") / "KorvelEditor";
    // The fake editor sleeps for 60 seconds once started, long enough to be still running when the
    // uninstall looks for users of the folder.
    const korvel::platform::Handle running = korvel::launchProcess({editor, managedFolder("1.4.0"), {}}, false, nullptr,
                                                                   korvel::CaptureStream::Output, {}, nullptr, &job);
    // The editor counts as running once it has logged its start.
    for (int tries = 0; !fs::exists(root / "fake-engine.log") && tries < 1000; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    click(optionsX(), rowY(0));
    choose("Uninstall…");
    ASSERT_TRUE(view->dialog.has_value());
    view->dialog->onConfirm("", "");
    finishJob();
    ASSERT_TRUE(view->dialog.has_value());
    // The title matters: the test did not close the confirmation itself, so a dialog being present
    // does not yet prove that the job replaced it.
    EXPECT_EQ(view->dialog->title, "Korvel 1.4.0 is in use");
    EXPECT_EQ(view->dialog->confirm, "Retry");
    EXPECT_EQ(view->dialog->lines, std::vector<std::string>{"Close Korvel Editor."});
    EXPECT_TRUE(fs::exists(editor));
    EXPECT_EQ(view->installs.size(), 1u);
}

// Adds a scripted file picker to the page. The fake is created after the base SetUp() and
// destroyed before the base TearDown(), because it works in a folder under root.
class LocateTest : public InstallsTest {
protected:
    void SetUp() override {
        InstallsTest::SetUp();
        zenity.emplace(root / "zenity");
    }
    void TearDown() override {
        zenity.reset();
        InstallsTest::TearDown();
    }
    // Optional so that its construction can wait for SetUp() and its end can be forced in
    // TearDown().
    std::optional<korvel::testing::FakeZenity> zenity;
};

TEST_F(LocateTest, LocateRegistersTheFolderOfThePickedEditor) {
    const fs::path complete = root / "builds" / "complete";
    korvel::testing::makeReadyEngine(complete, Json{{"version", "2.1.0"}, {"channel", "local"}});
    const fs::path partial = root / "builds" / "partial";
    korvel::testing::makeReadyEngine(partial, Json{{"version", "2.2.0"}});
    // The editor itself stays and can be picked; the missing shader alone makes the folder
    // incomplete.
    fs::remove(partial / "shaders" / "uiPS.spv");
    struct Case {
        // The picker's exit code decides first: 1 is a cancel and stays silent, 5 is reported as a
        // failure to show it, and 0 means that output holds the chosen path. The path ends in a
        // newline, as a program prints it, which must not end up in the folder's name.
        int exitCode;
        std::string output;
        std::string status;          // the error shown, empty: none
        std::vector<std::string> listed;
    } cases[] = {
        {1, "", "", {}},  // cancelled
        {5, "", "Cannot show the file picker", {}},
        {0, (partial / "KorvelEditor").string() + "\n", "Incomplete Korvel installation", {}},
        {0, (complete / "KorvelEditor").string() + "\n", "", {"2.1.0"}},
    };
    for (const Case& c : cases) {
        zenity->answers({{c.exitCode, c.output}});
        // Reset for each case, or the error of the one before would still be showing.
        view->status.clear();
        view->statusError = false;
        // The header's Locate sits at the right edge while there is neither catalog nor engine.
        hub->setFeed("");
        view->reload();
        // Locate alone has its middle at kRight - 65. Once an engine is listed it moves left to
        // make room for Set catalog. Only the last case registers a build, so the list is still
        // empty at each of these clicks.
        click(view->installs.empty() ? kRight - 65 : kRight - 193, 38);
        EXPECT_EQ(view->status, c.status) << c.output;
        EXPECT_EQ(view->statusError, !c.status.empty());
        std::vector<std::string> listed;
        for (const Runtime& install : view->installs) listed.push_back(install.version);
        // A refused folder must not be listed, even though its version could be read.
        EXPECT_EQ(listed, c.listed) << c.output;
    }
    ASSERT_FALSE(zenity->calls().empty());
    const std::vector<std::string> arguments = zenity->calls().back().arguments;
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--title=Choose KorvelEditor"), arguments.end());
    // In zenity's filter syntax the text before the bar is the name shown and the text after it is
    // the pattern, here the editor's exact file name.
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--file-filter=Korvel Editor | KorvelEditor"),
              arguments.end());
}

}  // namespace
}  // namespace hub::testing
