// The Settings page's update: refused while other work runs, and in a build without an update
// key refused for every release before anything is downloaded.
#include <future>

#include "tests/gui/engines_fixture.h"
#include "tests/support/failure.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;

class SelfUpdateTest : public EnginesTest {};

TEST_F(SelfUpdateTest, AKeylessBuildRefusesTheUpdateBeforeDownloadingIt) {
    ASSERT_EQ(hub->feedKind(), "official");
    view->newerHub = Release{"9.0.0", "stable", 1, std::string(64, 'a'), "c2lnbmF0dXJl"};
    view->updateHub();
    EXPECT_EQ(view->busyLabel, "Updating Korvel Hub to 9.0.0");
    ASSERT_TRUE(view->updateTask.valid());
    EXPECT_EQ(failureOf([&] { view->updateTask.get(); }), "Hub update signature is not trusted");
    EXPECT_FALSE(view->downloaded.load());
    EXPECT_FALSE(std::filesystem::exists(storage / "updates"));
}

TEST_F(SelfUpdateTest, NoUpdateStartsWhileOtherWorkRuns) {
    view->newerHub = Release{"9.0.0", "stable", 1, std::string(64, 'a'), ""};
    view->busyLabel = "Installing";
    view->updateHub();
    EXPECT_FALSE(view->updateTask.valid());
    EXPECT_EQ(view->busyLabel, "Installing");
}

TEST_F(SelfUpdateTest, AProgramOutsideAnInstallationCannotUpdateItself) { EXPECT_FALSE(canSelfUpdate()); }

}  // namespace
}  // namespace hub::testing
