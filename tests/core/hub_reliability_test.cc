// Several processes on one storage folder, and writers that die mid-way.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "core/hub.h"
#include "core/hub_settings.h"
#include "core/launch.h"
#include "core/lock_file.h"
#include "platform/lock.h"
#include "platform/process.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
namespace platform = korvel::platform;
using korvel::testing::toolPath;

class HubReliabilityTest : public korvel::testing::TempHome {
protected:
    fs::path home() const { return root / "store"; }

    // Whether hub.lock can be taken on the first attempt, as when nobody holds it.
    bool lockIsFree() const {
        const platform::Handle file = platform::openLockFile(home() / "hub.lock");
        return file && platform::tryLock(file) == platform::LockAttempt::Taken;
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
