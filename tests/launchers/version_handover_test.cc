/*
 * Tests how a running hosted server is replaced when current.txt names another version. The
 * fixture installs fake versions that follow scripts, starts a server from one of them and calls
 * the update check at times it sets by hand. A successful check puts a new server into the same
 * pointer, after the old server's snapshot has become the new one's init message. A failed check
 * leaves the old server in place, writes one line to the error stream and defers the next try.
 */
#include "launchers/version_handover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/launchers/install_root.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A root with version folders of fake hosted servers, and an update check on a clock of its own.
class VersionHandover : public InstallRoot {
protected:
    void SetUp() override {
        InstallRoot::SetUp();
        // Six equal answers let the old server serve several snapshot requests within one test.
        addVersion(kVersion, Json{{"answers", Json::Array(6, snapshot())}});
        server = hub::startHostedServer(versionFolder(), {"--hosted-v1"});
        handover = freshHandover();
    }

    // A version folder whose fake KorvelMcp does what the script says; each run is logged apart.
    void addVersion(const std::string& version, const Json& script) const {
        // The log lies in the root, outside the version folder, so it survives the removal of the
        // folder and has to be deleted separately.
        const fs::path folder = install() / "versions" / version;
        for (const char* program : {"korvel", "KorvelHub", "KorvelMcp"}) copyProgram(hubTool(), folder / program);
        writeText(folder / "KorvelHub.json", Json{{"version", version}}.dump());
        writeText(folder / "fake-engine.json",
                  Json{{"KorvelMcp", script}, {"log", (root / ("runs-" + version + ".log")).string()}}.dump());
    }

    // Counts the starts of this version's fake, one log line each. A version that was never
    // started has no log and counts as zero.
    std::size_t runsOf(const std::string& version) const {
        const fs::path log = root / ("runs-" + version + ".log");
        if (!fs::exists(log)) return 0;
        const std::string text = readText(log);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    // The lines the fake server of this version received, in order of arrival.
    std::vector<std::string> inputOf(const std::string& version) const {
        std::vector<std::string> lines;
        std::istringstream in(readText(install() / "versions" / version / "hosted-input.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    void switchTo(const std::string& version) const { writeText(install() / "current.txt", version); }

    // Runs the update check at the given time after the start.
    void checkAt(milliseconds when) {
        // The offset of 1000 seconds keeps the start away from the clock's zero point.
        now = TimePoint() + seconds(1000) + when;
        // The check may replace the object in server, so a raw pointer taken earlier can dangle
        // afterwards.
        handover->check(server);
    }

    // The clock function reads the member now at each call, so assigning to now moves the time for
    // a handover that already exists.
    std::unique_ptr<hub::VersionHandover> freshHandover() {
        return std::make_unique<hub::VersionHandover>(install(), std::vector<std::string>{"--hosted-v1"}, errors,
                                                      [this] { return now; });
    }

    static Json snapshot() { return Json{{"extra", 2}, {"op", "snapshot"}, {"state", Json{{"session", "s1"}}}}; }

    // This and errors are declared before handover, which uses them, so they are destroyed after
    // it.
    TimePoint now;
    std::ostringstream errors;
    std::unique_ptr<hub::VersionHandover> handover;
    std::unique_ptr<hub::HostedServer> server;
};

TEST_F(VersionHandover, ANewerVersionTakesTheSnapshotAsItsInit) {
    addVersion("0.4.8", Json{{"answers", Json::Array{Json{{"op", "prepared"}}}}});
    switchTo("0.4.8");
    checkAt(milliseconds(0));
    EXPECT_EQ(server->version(), "0.4.8");
    EXPECT_EQ(errors.str(), "");
    // The old server is asked for a snapshot, and its answer goes to the new one with just the op
    // changed from "snapshot" to "init". The unknown key "extra" has to survive the trip.
    EXPECT_EQ(inputOf(kVersion), std::vector<std::string>{R"({"op":"snapshot"})"});
    EXPECT_EQ(inputOf("0.4.8"), std::vector<std::string>{R"({"extra":2,"op":"init","state":{"session":"s1"}})"});
    // The current version again is no update.
    checkAt(milliseconds(1));
    EXPECT_EQ(runsOf("0.4.8"), 1u);
}

TEST_F(VersionHandover, AFailedHandoverKeepsTheOldServerAndIsRetriedAfterThirtySeconds) {
    struct Case {
        const char* name;
        Json newServer;  // null: no version folder at all
        Json oldAnswer;  // what the old server answers to the snapshot
        std::string message;
    };
    const Json prepared{{"op", "prepared"}};
    // The failures come from different stages: no folder to start, a ready message naming 0.4.9
    // from the folder 0.4.8, an end instead of an answer to init, an answer other than prepared,
    // and a snapshot that lacks its state.
    const std::vector<Case> cases{
        {"missing folder", Json(), snapshot(),
         "Incomplete Korvel Hub installation. Run the Hub installer to repair it."},
        {"wrong ready", Json{{"ready", Json{{"op", "ready"}, {"protocol", 1}, {"version", "0.4.9"}}}}, snapshot(),
         "Incompatible Korvel MCP adapter"},
        {"dies at init", Json{{"answers", Json::Array{Json()}}}, snapshot(), "Workspace backend disconnected"},
        {"not prepared", Json{{"answers", Json::Array(3, Json{{"op", "result"}})}}, snapshot(),
         "Incompatible Korvel MCP adapter"},
        {"old without state", Json{{"answers", Json::Array(3, prepared)}}, Json{{"op", "snapshot"}},
         "Missing JSON property 'state'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install() / "versions");
        // A log left by the previous case would add to the run counts below.
        fs::remove_all(root / "runs-0.4.8.log");
        addVersion(kVersion, Json{{"answers", Json::Array(6, c.oldAnswer)}});
        if (!c.newServer.isNull()) addVersion("0.4.8", c.newServer);
        server = hub::startHostedServer(versionFolder(), {"--hosted-v1"});
        // Kept to compare identity: a restarted server of the same version would pass the version
        // check but not this one.
        hub::HostedServer* const old = server.get();
        errors.str("");
        // Time goes back to zero with each case, so a handover that still remembered the last
        // failure would skip the first check.
        handover = freshHandover();
        switchTo("0.4.8");
        const std::string line = "Korvel MCP update deferred: " + c.message + "\n";

        checkAt(milliseconds(0));
        EXPECT_EQ(errors.str(), line);
        // One millisecond before the thirty seconds are over nothing is tried: no second line
        // appears and the run count is still one. At 30000 the retry adds the second of each.
        checkAt(milliseconds(29999));
        EXPECT_EQ(errors.str(), line);
        const std::size_t tries = runsOf("0.4.8");
        // A missing folder fails before any program is started, so it leaves no run to count.
        EXPECT_EQ(tries, c.newServer.isNull() ? 0u : 1u);
        checkAt(milliseconds(30000));
        EXPECT_EQ(errors.str(), line + line);
        EXPECT_EQ(runsOf("0.4.8"), c.newServer.isNull() ? 0u : 2u);
        EXPECT_EQ(server.get(), old);
        EXPECT_EQ(server->version(), kVersion);
    }
}

TEST_F(VersionHandover, AnotherVersionOrTheRunningOneEndsTheDeferralAtOnce) {
    // The null answer makes the fake end at its init, so each try of 0.4.8 fails.
    addVersion("0.4.8", Json{{"answers", Json::Array{Json()}}});
    switchTo("0.4.8");
    checkAt(milliseconds(0));
    // Naming the running version again needs no update, writes no message and forgets the
    // deferral.
    switchTo(kVersion);
    checkAt(milliseconds(1000));
    EXPECT_EQ(errors.str(), "Korvel MCP update deferred: Workspace backend disconnected\n");
    switchTo("0.4.8");
    checkAt(milliseconds(2000));
    // The second try comes 2000 ms after the first, far inside the thirty seconds, because the
    // switch back in between ended the wait.
    EXPECT_EQ(runsOf("0.4.8"), 2u);
    addVersion("0.4.9", Json{{"answers", Json::Array{Json{{"op", "prepared"}}}}});
    switchTo("0.4.9");
    // This check is one second after a failure, but the deferral belongs to 0.4.8 and does not
    // hold back 0.4.9.
    checkAt(milliseconds(3000));
    EXPECT_EQ(server->version(), "0.4.9");
    const std::string line = "Korvel MCP update deferred: Workspace backend disconnected\n";
    // Two failed tries of 0.4.8 give two lines, and the successful change to 0.4.9 adds none.
    EXPECT_EQ(errors.str(), line + line);
}

}  // namespace
}  // namespace korvel::testing
