// A Cloud draft's rendered cover and the account refresh: every profile taken lets the editor
// render the cover again with the project's Cloud identity.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/json.h"
#include "platform/names.h"
#include "tests/gui/covers_fixture.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_cloud.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::Json;

// Follows a draft's cover through account refreshes, with a fake server supplying the profile and
// a fake editor supplying the picture. Taking a profile makes the next drawing of the cover start
// a render, whose result pollProjectResult hands to the view. Each round therefore refreshes,
// draws, waits, polls and draws again, and the editor's log is counted to show that a render
// really ran.
constexpr const char* kOrbit = "0123abcd-4567-89ef-0123-456789abcdef";
constexpr const char* kToken = "covers-token.AZaz09";

class CoverProfileTest : public CoverTest {
protected:
    void TearDown() override {
        // Both tasks are waited for before the server and the base fixture's state go away, since
        // they may still be using them. The view is tested first because a failed setup can leave
        // it unset.
        if (view && view->accountTask.valid()) view->accountTask.wait();
        if (view && view->projectCoverLoad.image.valid()) view->projectCoverLoad.image.wait();
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        cloud.reset();
        CoverTest::TearDown();
    }

    // Takes one account refresh as a frame does.
    void refresh() {
        view->refreshCloud(false);
        ASSERT_TRUE(view->accountTask.valid());
        view->accountTask.wait();
        view->pollAccount();
        // The address comes from the fake account, so finding it in the profile shows that the
        // refresh was really taken. The status is printed to explain a failure.
        ASSERT_EQ(view->profile.email, "ada@example.com") << view->status;
    }

    // The editor's cover renders so far.
    std::vector<std::vector<std::string>> renders() const {
        std::vector<std::vector<std::string>> found;
        for (const auto& [folder, args] : korvel::testing::editorRuns(root / "runs.log")) {
            // The log holds every run of the editor, so those with another command are left out of
            // the count.
            if (!args.empty() && args.front() == "--project-cover") found.push_back(args);
        }
        return found;
    }

    std::optional<korvel::testing::FakeCloud> cloud;
};

TEST_F(CoverProfileTest, EveryTakenProfileRendersTheDraftsCoverAgainWithItsCloudIdentity) {
    cloud.emplace(root / "cloud", nullptr, korvel::testing::CloudRules{},
                  korvel::testing::cloudAccountState(
                      korvel::testing::draftProjectRecord(kOrbit, "Orbit", "owner", 3, "1.0.0"), kToken));
    ::setenv("KORVEL_CLOUD_URL", cloud->origin().c_str(), 1);
    ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    const fs::path engine = root / "engine";
    korvel::testing::makeReadyEngine(engine, Json{{"version", "1.0.0"}, {"channel", "stable"}, {"projectCover", true}});
    korvel::testing::writeFile(root / "green.png", solidPng(480, 270, kGreen));
    // The fake editor answers a run by sending green.png to its standard output, which is how the
    // cover comes to be green below.
    korvel::testing::makeEngineFolder(
        engine, {korvel::names::Program::Editor},
        Json{{"log", (root / "runs.log").string()}, {"KorvelEditor", Json{{"stdoutFile", (root / "green.png").string()}}}});
    hub->registerRuntime(engine);
    const fs::path file = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.0.0");
    korvel::testing::writeMarker(root / "Orbit", korvel::testing::cloudMarker(kOrbit, 3, 0, false, cloud->origin()));
    hub->track(file, false);
    view->reload();

    for (std::size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        refresh();
        // This drawing is made for its side effect: it starts the load that the next line expects.
        // Its colour is not checked, because the render has not been taken yet.
        coverColour(project("Orbit"));
        ASSERT_TRUE(view->projectCoverLoad.image.valid());
        view->projectCoverLoad.image.wait();
        view->pollProjectResult();
        EXPECT_EQ(coverColour(project("Orbit"), 0.02f, 0.02f), kGreen);
        // The count must rise by exactly one per round, to 1 and then 2. A cover kept from the
        // first round would leave it at 1.
        ASSERT_EQ(renders().size(), round);
        const std::vector<std::string> args = renders().back();
        // The id is the argument right after the flag, so the flag has to be found before the next
        // position is read.
        const auto id = std::find(args.begin(), args.end(), "--id");
        ASSERT_NE(id, args.end());
        EXPECT_EQ(*(id + 1), kOrbit);
    }
    // Without a new profile the rendered cover stays.
    coverColour(project("Orbit"));
    // Drawing again with the same profile must start no load, or each frame would run the editor
    // once more.
    EXPECT_FALSE(view->projectCoverLoad.image.valid());
}

}  // namespace
}  // namespace hub::testing
