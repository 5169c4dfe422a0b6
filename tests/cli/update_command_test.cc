/*
 * Calls updateCommand directly on a Hub and checks what it prints or the message of the exception
 * it throws. SetUp offers 1.3.0 and 1.4.0 in a catalog and makes it the feed; run then folds both
 * outcomes into one string to compare. What one call installs stays in place for the later calls
 * of the same test.
 */
#include "cli/update_command.h"

#include <gtest/gtest.h>

#include "core/format_size.h"
#include "tests/support/failure.h"
#include "tests/support/install_fixture.h"

namespace hub {
namespace {

using korvel::testing::buildPackages;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class UpdateCommandTest : public korvel::testing::InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        hub.emplace(root / "program", root);
        newest = buildPackages(catalogPath(), {enginePackage("1.3.0"), enginePackage("1.4.0")}).at(1);
        hub->setFeed(catalog());
    }

    // What the command printed, or the message of its failure.
    std::string run(Arguments arguments) {
        testing::internal::CaptureStdout();
        // A throw skips the check for 0 and becomes the failure text; a return value other than 0
        // fails the test even if the printed text is right.
        const std::string failure = failureOf([&] { EXPECT_EQ(updateCommand(*hub, std::move(arguments)), 0); });
        // Reached after a throw too, since failureOf catches it. The capture has to end here,
        // because GoogleTest aborts when a second one starts while the first is open.
        const std::string printed = testing::internal::GetCapturedStdout();
        return failure == kNoFailure ? printed : failure;
    }

    std::optional<Hub> hub;
    Release newest;
};

TEST_F(UpdateCommandTest, ChecksForAndInstallsTheNewestReleaseOfTheChannel) {
    // With 1.3.0 in place, 1.4.0 is offered as an update over an installed release.
    hub->install("1.3.0", false, "");
    const std::string available = "Available: 1.4.0 | stable | " + formatSize(newest.bytes) + "\n";
    EXPECT_EQ(newest.version, "1.4.0");
    EXPECT_EQ(run({"--check"}), available);
    EXPECT_EQ(run({"--check", "--channel", "stable"}), available);
    EXPECT_EQ(run({"--channel", "preview", "--check"}), "No update available on preview.\n");
    EXPECT_EQ(run({}), "Installed 1.4.0.\n");
    EXPECT_TRUE(hub->resolveRuntime("1.4.0").ready);
    EXPECT_EQ(run({"--check"}), "No update available on stable.\n");
}

TEST_F(UpdateCommandTest, RefusesMalformedCommandLinesAndClosedCatalogs) {
    struct Case {
        Arguments arguments;
        std::string outcome;
    };
    const Case cases[] = {
        {{"1.4.0"}, "Missing or unexpected argument"},
        {{"--check", "--check"}, "Missing or unexpected argument"},
        {{"--channel"}, "Expected a value for --channel"},
        {{"--channel", "stable", "--channel", "preview"}, "Duplicate option --channel"},
        {{"--channel", "nightly"}, "Expected a stable or preview release channel"},
    };
    for (const Case& test : cases) EXPECT_EQ(run(test.arguments), test.outcome) << test.arguments.size();
    hub->setFeed("");
    EXPECT_EQ(run({}), "Updates are disabled. Choose a catalog in Settings or run korvel feed --default");
    EXPECT_FALSE(std::filesystem::exists(versions() / "1.4.0"));
}

}  // namespace
}  // namespace hub
