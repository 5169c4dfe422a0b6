// Several processes on one storage folder, and writers that die mid-way.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/hub.h"
#include "core/hub_settings.h"
#include "core/launch.h"
#include "core/lock_file.h"
#include "platform/lock.h"
#include "platform/process.h"
#include "tests/support/child_process.h"
#include "tests/support/lock_race.h"
#include "tests/support/syscall_trap.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
namespace platform = korvel::platform;
using korvel::testing::toolPath;
using korvel::testing::TracedProgram;
using korvel::testing::TrapCall;

class HubReliabilityTest : public korvel::testing::TempHome {
protected:
    fs::path home() const { return root / "store"; }

    // Whether hub.lock can be taken on the first attempt, as when nobody holds it.
    bool lockIsFree() const {
        const platform::Handle file = platform::openLockFile(home() / "hub.lock");
        return file && platform::tryLock(file) == platform::LockAttempt::Taken;
    }

    // The temporary files in the storage folder, such as a writer killed mid-way leaves.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(home())) {
            if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
        }
        return names;
    }

    platform::Handle startWriter(std::vector<std::string> args, platform::Handle* output = nullptr) const {
        return korvel::launchProcess({toolPath("settings_writer"), root, std::move(args)}, false, output,
                                     korvel::CaptureStream::Output, {}, nullptr, nullptr);
    }
};

TEST_F(HubReliabilityTest, ConcurrentTransactionsLoseNoUpdate) {
    constexpr int kWriters = 8;
    constexpr int kTransactions = 200;
    std::vector<platform::Handle> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(
            startWriter({"members", home().string(), "w" + std::to_string(w), std::to_string(kTransactions)}));
    }
    for (const platform::Handle& writer : writers) {
        EXPECT_EQ(platform::waitExitCode(writer.get()), 0);
    }
    const korvel::Json settings = readSettings(home());
    ASSERT_EQ(settings.at("members").asObject().size(), static_cast<std::size_t>(kWriters * kTransactions));
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kTransactions; ++i) {
            EXPECT_TRUE(settings.at("members").getBool("w" + std::to_string(w) + "-" + std::to_string(i), false));
        }
    }
}

// The writer is killed after a growing number of finished transactions and at a varying moment
// inside the next one; hub.json always holds one whole document of the sequence.
TEST_F(HubReliabilityTest, KilledWriterLeavesAWholeDocumentAndAFreeLock) {
    for (int round = 0; round < 12; ++round) {
        platform::Handle progress;
        const platform::Handle writer = startWriter({"churn", home().string()}, &progress);
        std::int64_t finished = 0;
        for (int i = 0; i <= round % 4; ++i) {
            finished = std::stoll(korvel::testing::readLine(progress.get()));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        platform::terminate(writer.get());
        // Transactions reported before the kill but not read yet are finished too.
        std::istringstream unread(korvel::testing::readAll(progress.get()));
        for (std::string line; std::getline(unread, line);) finished = std::stoll(line);

        const korvel::Json settings = readSettings(home());
        const std::int64_t sequence = settings.getInt("sequence", 0);
        EXPECT_GE(sequence, finished);
        EXPECT_LE(sequence, finished + 1);
        EXPECT_EQ(settings.getString("filler", "").size(), static_cast<std::size_t>((1 << 20) + sequence % 7919));

        EXPECT_TRUE(lockIsFree());
        Hub model(root, home());
        model.update([](korvel::Json& document) { document.member("sequence") = 0; });
        EXPECT_EQ(readSettings(home()).getInt("sequence", -1), 0);
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

// Writers killed exactly at their rename, each leaving its temporary file whole and not yet in
// place; every next write under the lock removes what the one before left.
TEST_F(HubReliabilityTest, NextWriteRemovesWhatWritersKilledBeforeTheirRenameLeft) {
    std::vector<std::string> previous;
    for (int kill = 0; kill < 3; ++kill) {
        TracedProgram writer(toolPath("settings_writer"), {"churn", home().string()});
        ASSERT_TRUE(writer.runTo(TrapCall::Rename, "hub.json."));
        writer.kill();
        const std::vector<std::string> left = temporaries();
        ASSERT_EQ(left.size(), 1u) << kill;
        EXPECT_NE(left, previous);
        previous = left;
    }
    Hub model(root, home());
    model.update([](korvel::Json& document) { document.member("sequence") = 0; });
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(readSettings(home()).getInt("sequence", -1), 0);
}

// Another program removes or replaces hub.lock while a transaction in a writer holds it, after
// the writer has begun to write: it must not replace hub.json, since a newcomer may now hold the
// lock of the file the path names.
TEST_F(HubReliabilityTest, LockFileGoneAfterTheWriteBeganStopsTheReplace) {
    for (const auto change : {korvel::testing::LockFileChange::Removed, korvel::testing::LockFileChange::Replaced}) {
        Hub(root, home()).update([](korvel::Json& document) { document.member("once") = false; });
        const std::string before = readText(home() / "hub.json");
        TracedProgram writer(toolPath("settings_writer"), {"once", home().string()});
        ASSERT_TRUE(writer.runTo(TrapCall::Create, "hub.json."));
        korvel::testing::changeLockFile(home() / "hub.lock", change);
        EXPECT_EQ(writer.finish(), "Cannot lock Hub settings in " + home().string() + "\n");
        EXPECT_EQ(readText(home() / "hub.json"), before);
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

TEST_F(HubReliabilityTest, ChildStartedUnderTheLockDoesNotKeepIt) {
    fs::create_directories(home());
    platform::Handle child;
    {
        const LockFile lock = lockFile(home() / "hub.lock");
        child = korvel::launchProcess({toolPath("child"), root, {"sleep", "30000"}}, false, nullptr,
                                      korvel::CaptureStream::Output, {}, nullptr, nullptr);
    }
    EXPECT_TRUE(lockIsFree());
    EXPECT_FALSE(platform::waitForExit(child.get(), 0));
    platform::terminate(child.get());
}

}  // namespace
}  // namespace hub
