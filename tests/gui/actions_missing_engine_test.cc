// Opening a project pinned to an engine no installation gives, with a local catalog that lists it:
// the install offer, the install itself from the catalog's package, then the editor of the
// installed engine on the project, from the window and from the command line's open.
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/entry.h"
#include "tests/gui/actions_fixture.h"
#include "tests/support/package_fixture.h"

namespace hub::testing {
namespace {

class MissingEngineTest : public ActionsTest {
protected:
    // A local catalog listing 1.2.0, whose package holds the fake editor logging to the test's log.
    std::filesystem::path selectCatalogWithEditor() {
        const std::filesystem::path catalog = root / "catalog" / "catalog.json";
        const korvel::Json behaviour{{"log", log().string()}};
        korvel::Json::Array files{korvel::Json{{"path", "fake-engine.json"}, {"text", behaviour.dump()}}};
        files.push_back(korvel::Json{
            {"path", "KorvelEditor"},
            {"source", (std::filesystem::path(KORVEL_TOOLS_DIR) / "engine" / "KorvelEditor").string()}});
        korvel::testing::buildPackages(catalog, {korvel::Json{{"version", "1.2.0"}, {"files", std::move(files)}}});
        hub->setFeed(catalog.string());
        view->reload();
        return catalog;
    }

    // Checks the install offer the open led to, confirms it and lets the install and the open run.
    void confirmOffer(const std::filesystem::path& catalog) {
        ASSERT_TRUE(view->dialog.has_value()) << shownError();
        EXPECT_EQ(view->dialog->title, "Install Korvel Engine 1.2.0?");
        EXPECT_EQ(view->dialog->confirm, "Install and open");
        EXPECT_EQ(view->dialog->lines, std::vector<std::string>{catalog.string()});
        EXPECT_TRUE(runs().empty());
        const auto confirm = view->dialog->onConfirm;
        view->dialog.reset();
        runQueued([&] { confirm("", ""); });
        EXPECT_EQ(view->busyLabel, "Installing Korvel 1.2.0");
        finish();
        EXPECT_EQ(shownError(), "");
        ASSERT_EQ(view->installs.size(), 1u);
        EXPECT_EQ(view->installs[0].version, "1.2.0");
        EXPECT_EQ(view->busyLabel, "Opening editor");
        finish();
        EXPECT_EQ(shownError(), "");
    }
};

TEST_F(MissingEngineTest, TheWindowOffersTheInstallThenOpensTheProjectInTheInstalledEditor) {
    const std::filesystem::path catalog = selectCatalogWithEditor();
    const Project orbit = listedProject("Orbit", "1.2.0");
    EXPECT_EQ(openedStamp(orbit.file), 0);
    view->openProject(orbit, false, false);
    EXPECT_EQ(view->busyLabel, "Opening editor");
    finish();
    confirmOffer(catalog);
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "KorvelEditor");
    EXPECT_EQ(started[0].engine, "1.2.0");
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.file.string()}));
    EXPECT_GT(openedStamp(orbit.file), 0);
    EXPECT_FALSE(view->quit);
}

TEST_F(MissingEngineTest, TheCommandLineOpenOffersTheInstallInTheWindowThenQuits) {
    const std::filesystem::path catalog = selectCatalogWithEditor();
    const std::filesystem::path orbit = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.2.0");
    const DirectOpen direct = openDirectly(*hub, "--project", orbit.string());
    ASSERT_FALSE(direct.exitCode);
    ASSERT_TRUE(direct.startup);
    view->reload();
    direct.startup(*view);
    finish();
    confirmOffer(catalog);
    EXPECT_TRUE(view->quit);
    const auto started = awaitRuns(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"--project", orbit.string()}));
    EXPECT_GT(openedStamp(orbit), 0);
}

}  // namespace
}  // namespace hub::testing
