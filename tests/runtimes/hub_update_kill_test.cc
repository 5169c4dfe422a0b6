// A hub update killed with SIGKILL after each named step of its activation, through the test
// program over the library: the root must still run one whole version, and a plain retry must
// make the new version active with its launchers and record and leave nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/install_layout.h"
#include "core/json.h"
#include "runtimes/hub_install_record.h"
#include "runtimes/hub_update_signature.h"
#include "tests/support/child_process.h"
#include "tests/support/hub_update_fixture.h"
#include "tests/support/hub_update_key.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::hubPackageBytes;
using korvel::testing::hubVersionFiles;
using korvel::testing::PackageEntry;
using korvel::testing::releaseOf;
using korvel::testing::TestKey;

struct DriverRun {
    bool stopped = false;  // stopped at the step, then killed
    // A normal exit gives its own code; a death by signal gives 128 plus the signal number, so a
    // run killed here reads 137.
    int exitCode = -1;
    std::string output;
};

// Puts a signed catalog entry beside the package, then runs the update in a separate process that
// can be killed without taking the test down.
class HubUpdateDriver : public korvel::testing::HubUpdateTest {
protected:
    void SetUp() override {
        HubUpdateTest::SetUp();
        std::vector<PackageEntry> entries = hubVersionFiles("0.5.0");
        entries.push_back({"KorvelHub", "new root KorvelHub\n"});
        entries.push_back({"korvel", "new root korvel\n"});
        Release release = writePackage(hubPackageBytes("0.5.0", entries));
        // Signed after writePackage, because the signed text covers the size and digest that it
        // fills in.
        release.signature = publisher.sign(hubUpdateSignedText(release));
        const Json entry{{"version", release.version},
                         {"channel", release.channel},
                         {"bytes", release.bytes},
                         {"sha256", release.sha256},
                         {"signature", release.signature}};
        writeText(catalog(), Json{{"format", "korvel-releases-v1"}, {"releases", Json(Json::Array{})}, {"hub", entry}}.dump());
    }

    fs::path catalog() const { return root / "updates" / "catalog.json"; }

    // Runs the driver; with a step, waits for it to stop there and kills it.
    DriverRun runDriver(const std::string& step) const {
        std::vector<std::string> words{korvel::testing::toolPath("hub_update_driver").string(), catalog().string(),
                                       "stable", publisher.publicHex(), app.string(), package().string()};
        if (!step.empty()) words.push_back(step);
        // The pointers refer to the strings in words, which must stay unchanged until execv. Both
        // are built before the fork, so the child does nothing but system calls.
        const std::vector<char*> argv = korvel::testing::argvOf(words);
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipe[1], 1);
            ::close(pipe[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        DriverRun run;
        int status = 0;
        ::waitpid(pid, &status, WUNTRACED);
        // WUNTRACED makes the wait return when the driver stops as well as when it ends. SIGKILL
        // works on a stopped process, and the second wait reaps it and overwrites status with the
        // signal.
        if (WIFSTOPPED(status)) {
            run.stopped = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        // Both write ends are closed by now, the parent's by hand and the child's by its end, so
        // reading reaches the end of the pipe. The output is read after the wait, so it has to fit
        // in the pipe's buffer.
        run.output = korvel::testing::readAll(pipe[0]);
        ::close(pipe[0]);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }

    // Signs the entry and gives the public half passed to the driver, so both sides match unless a
    // test replaces the signature.
    TestKey publisher;
};

class HubUpdateKill : public HubUpdateDriver, public ::testing::WithParamInterface<const char*> {};

TEST_P(HubUpdateKill, LeavesOneWholeVersionActiveAndARetryFinishesTheUpdate) {
    const DriverRun killed = runDriver(GetParam());
    ASSERT_TRUE(killed.stopped) << killed.output;

    // Whichever version current.txt names is whole; until it names the new one the old stays.
    const fs::path active = currentVersionDir(app);
    const std::string version = active.filename().native();
    EXPECT_TRUE(version == "0.4.7" || version == "0.5.0") << version;
    // The body repeats its version, so a program from the other version under this folder name
    // would show.
    EXPECT_EQ(readText(active / "KorvelHub"), "KorvelHub " + version + "\n");

    // An empty step lets the driver run to its end. After a kill at "current" or "record" 0.5.0 is
    // already active, and the retry must still report success rather than refuse a version that is
    // not newer.
    const DriverRun retry = runDriver("");
    EXPECT_EQ(retry.exitCode, 0);
    EXPECT_EQ(retry.output, "done\n");
    EXPECT_EQ(readText(app / "current.txt"), "0.5.0");
    EXPECT_EQ(readText(currentVersionDir(app) / "KorvelHub"), "KorvelHub 0.5.0\n");
    EXPECT_EQ(readText(app / "KorvelHub"), "new root KorvelHub\n");
    EXPECT_EQ(readText(app / "korvel"), "new root korvel\n");
    EXPECT_EQ(versionsListing(), (std::vector<std::string>{"0.4.7", "0.5.0"}));
    const std::optional<HubInstallRecord> record = readHubInstallRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->appPath, app);
    EXPECT_EQ(record->displayVersion, "0.5.0");
}

INSTANTIATE_TEST_SUITE_P(Steps, HubUpdateKill,
                         ::testing::Values("verified", "unpacked", "moved-aside", "renamed", "launchers", "current", "record"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold letters and digits but no dash, so
                             // "moved-aside" becomes "movedaside".
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(HubUpdateDriver, TheNewVersionFinishesTheRecordOfAnUpdateKilledBeforeIt) {
    const DriverRun killed = runDriver("current");
    ASSERT_TRUE(killed.stopped) << killed.output;
    ASSERT_EQ(readText(app / "current.txt"), "0.5.0");
    ASSERT_EQ(readHubInstallRecord()->displayVersion, "0.4.7");

    // The old version is no longer the current one; the new one takes the installation over.
    EXPECT_THROW(findInstalledHub(app / "versions/0.4.7/KorvelHub", "0.4.7"), std::runtime_error);
    EXPECT_EQ(findInstalledHub(app / "versions/0.5.0/KorvelHub", "0.5.0"), app);
    const std::optional<HubInstallRecord> record = readHubInstallRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->appPath, app);
    EXPECT_EQ(record->displayVersion, "0.5.0");
}

TEST_F(HubUpdateDriver, RefusesAnEntrySignedByAnotherKeyBeforeTouchingTheRoot) {
    const TestKey other;
    Json document = Json::parse(readText(catalog()));
    // Rebuilds the same release from the package file, so the signed text is right and the key is
    // the one thing wrong.
    Release release = releaseOf("0.5.0", readText(package()));
    document.member("hub").member("signature") = Json(other.sign(hubUpdateSignedText(release)));
    writeText(catalog(), document.dump());
    const DriverRun run = runDriver("");
    // An exit code of 1 tells this refusal from the 127 of a driver that could not be started.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Hub update signature is not trusted\n");
    EXPECT_EQ(readText(app / "current.txt"), "0.4.7");
    EXPECT_EQ(versionsListing(), std::vector<std::string>{"0.4.7"});
}

}  // namespace
}  // namespace hub
