/*
 * Drives withEngineInstall and confirmEngineInstall with commands that throw for a missing engine
 * version, and checks the three ways out: an install followed by a second run, a JSON answer, or a
 * plain message. The fixture publishes version 1.0.0 in a local catalog without installing it.
 * Tests hand a command to outcome(), which folds exit code and exception into one string, or call
 * confirmEngineInstall directly. The json and installMissing flags pick the route; with both false
 * the answer is read from a pseudo-terminal. The attempts counter and the versions folder then
 * show how often the command ran and whether an install took place.
 */
#include "cli/install_offer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "cloud/endpoint.h"
#include "core/missing_version.h"
#include "tests/support/failure.h"
#include "tests/support/install_fixture.h"
#include "tests/support/pty_console.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::DescriptorSwap;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;
using korvel::testing::PtyConsole;

class InstallOfferTest : public korvel::testing::InstallTest {
protected:
    // The base fixture runs first because everything below works in its folders; the package is
    // published before the feed is pointed at the catalog.
    void SetUp() override {
        InstallTest::SetUp();
        hub.emplace(root / "program", root);
        ::unsetenv("KORVEL_CLOUD_URL");
        publish({enginePackage("1.0.0")});
        hub->setFeed(catalog());
    }

    // The command's own work: it needs the version and counts its attempts.
    std::function<int()> needs(const std::string& version) {
        // The version is copied into the lambda, so the returned command does not depend on how
        // long the caller's string lives.
        return [this, version] {
            // Counted before the lookup, so a run that ends in the missing-version exception
            // counts too.
            ++attempts;
            hub->resolveRuntime(version);
            // 7 differs from the 1 of a JSON failure, so seeing "7" proves that the command's own
            // exit code came back.
            return 7;
        };
    }

    bool installed(const std::string& version) const { return fs::exists(versions() / version); }

    // The outcome as text: the exit code, or the failure's message.
    std::string outcome(bool json, bool installMissing, const std::function<int()>& action) {
        std::string text;
        // If withEngineInstall throws, text is never assigned and the exception's message is
        // returned instead.
        const std::string failure =
            failureOf([&] { text = std::to_string(withEngineInstall(*hub, json, installMissing, action)); });
        return failure == kNoFailure ? text : failure;
    }

    std::optional<Hub> hub;
    int attempts = 0;
};

constexpr const char* kRetry = "Run 'korvel install 1.0.0' and retry the command.";

TEST_F(InstallOfferTest, InstallsWithoutAskingWhenAllowedAndRunsTheCommandOnceMore) {
    testing::internal::CaptureStdout();
    // The first attempt throws, the version is installed, and the second attempt returns 7, hence
    // two attempts below.
    EXPECT_EQ(outcome(true, true, needs("1.0.0")), "7");
    // The command itself prints nothing, so any text here would come from the install and spoil
    // the JSON on stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(hub->resolveRuntime("1.0.0").ready);
}

TEST_F(InstallOfferTest, JsonModeAnswersWithoutAskingOrInstalling) {
    // A console is present and could answer; JSON mode must still leave it untouched.
    PtyConsole console;
    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome(true, false, needs("1.0.0")), "1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(R"({"error":")") + kRetry + R"(","kind":"missing_version","version":"1.0.0"})" + "\n");
    EXPECT_EQ(console.shown(), "");
    EXPECT_FALSE(installed("1.0.0"));
}

TEST_F(InstallOfferTest, AVersionThatCannotBeInstalledIsReportedWithItsOwnMessage) {
    hub->setFeed("");
    const std::string anyMissing =
        "No usable Korvel installation. Enable the release catalog or locate a build in Installs.";
    EXPECT_EQ(outcome(false, true, needs("")), anyMissing);
    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome(true, true, needs("")), "1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              R"({"error":")" + anyMissing + R"(","kind":"missing_version","version":""})" + "\n");
    // One attempt per outcome() call: without an install there is no second run, even though
    // installing was allowed.
    EXPECT_EQ(attempts, 2);
}

TEST_F(InstallOfferTest, InstallsAtMostOncePerCommand) {
    const std::function<int()> stillMissing = [this]() -> int {
        ++attempts;
        // Throws even after 1.0.0 has been installed. The first throw leads to the install, the
        // second must end as a message, or the command would loop forever.
        throw MissingVersion("1.0.0", true);
    };
    EXPECT_EQ(outcome(false, true, stillMissing), kRetry);
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(installed("1.0.0"));
}

TEST_F(InstallOfferTest, OtherFailuresPassThrough) {
    EXPECT_EQ(outcome(false, true, []() -> int { throw std::runtime_error("Editor failed."); }), "Editor failed.");
}

TEST_F(InstallOfferTest, AServerChangedSinceTheCommandBeganStopsTheInstall) {
    const std::function<int()> moved = [this] {
        // The switch happens inside the command, before the version is found missing, so it shows
        // only if the server known before the command is compared with the one at install time.
        korvel::cloud::setServer("https://elsewhere.example");
        return needs("1.0.0")();
    };
    EXPECT_EQ(outcome(false, true, moved), "Cloud server or release catalog changed. Retry the command.");
    EXPECT_FALSE(installed("1.0.0"));
}

TEST_F(InstallOfferTest, ACatalogChosenElsewhereMeanwhileStopsTheInstall) {
    const fs::path other = root / "other" / "catalog.json";
    fs::create_directories(other.parent_path());
    // The copy has the same contents as the first catalog, so only its location tells the two
    // apart.
    fs::copy_file(catalogPath(), other);
    const std::function<int()> rechosen = [this, other] {
        // A second Hub on the same folders makes the change, as another process would; the
        // fixture's hub object is not told about it.
        Hub(root / "program", root).setFeed(other.string());
        return needs("1.0.0")();
    };
    EXPECT_EQ(outcome(false, true, rechosen), "Cloud server or release catalog changed. Retry the command.");
    EXPECT_FALSE(installed("1.0.0"));
}

TEST_F(InstallOfferTest, AsksOnTheConsoleAndTakesOnlyAPlainYes) {
    struct Case {
        std::string typed;
        bool agreed;
    };
    // Accepted are y, Y and lower-case yes, exactly as typed: " y" is not trimmed, and an empty
    // line counts as no.
    const Case cases[] = {{"y\n", true},    {"Y\n", true}, {"yes\n", true}, {"Yes\n", false},
                          {"YES\n", false}, {"\n", false}, {"n\n", false},  {" y\n", false}};
    const std::string prompt = "Install Korvel Engine 1.0.0 from " + catalog() + " and continue? [y/N] ";
    for (const Case& test : cases) {
        PtyConsole console;
        console.type(test.typed);
        EXPECT_EQ(confirmEngineInstall(*hub, "1.0.0"), test.agreed) << test.typed;
        EXPECT_TRUE(console.shown().starts_with(prompt)) << test.typed;
    }
}

TEST_F(InstallOfferTest, ThePromptNamesOnlyACatalogThatIsNotOfficialAndShowsNoControlBytes) {
    {
        PtyConsole console;
        console.type("n\n");
        // Printed raw, ESC [2J would clear the terminal and hide the question; it must appear as
        // the visible characters \x1B[2J.
        EXPECT_FALSE(confirmEngineInstall(*hub, "1.0.0\x1B[2J"));
        EXPECT_TRUE(console.shown().starts_with("Install Korvel Engine 1.0.0\\x1B[2J from " + catalog()));
    }
    // Back on the default feed, the prompt loses its "from" part.
    hub->resetFeed();
    PtyConsole console;
    console.type("n\n");
    EXPECT_FALSE(confirmEngineInstall(*hub, "1.0.0"));
    EXPECT_TRUE(console.shown().starts_with("Install Korvel Engine 1.0.0 and continue? [y/N] "));
}

TEST_F(InstallOfferTest, AnAgreedInstallRunsTheCommandAgainAndARefusalNamesTheInstallCommand) {
    {
        // This console lives in its own block so that it is gone before the next one opens. The
        // refusal leaves nothing installed, so the second half starts from the same state.
        PtyConsole console;
        console.type("n\n");
        EXPECT_EQ(outcome(false, false, needs("1.0.0")), kRetry);
        EXPECT_FALSE(installed("1.0.0"));
    }
    PtyConsole console;
    console.type("y\n");
    EXPECT_EQ(outcome(false, false, needs("1.0.0")), "7");
    EXPECT_TRUE(hub->resolveRuntime("1.0.0").ready);
}

TEST_F(InstallOfferTest, WithoutAConsoleTheOfferIsDeclinedSilently) {
    // /dev/null is not a terminal and reads as end of file at once, so there is nobody to ask; not
    // even the prompt may reach stderr.
    const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        DescriptorSwap input(STDIN_FILENO, empty);
        testing::internal::CaptureStderr();
        EXPECT_EQ(outcome(false, false, needs("1.0.0")), kRetry);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    ::close(empty);
    EXPECT_FALSE(installed("1.0.0"));
}

}  // namespace
}  // namespace hub
