// Several processes on one storage folder, and writers that die mid-way.
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/hub.h"
#include "core/hub_settings.h"
#include "core/lock_file.h"
#include "platform/lock.h"
#include "tests/support/child.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::startChild;
using korvel::testing::toolPath;
using korvel::testing::waitChild;

class HubReliabilityTest : public korvel::testing::TempHome {
protected:
    fs::path home() const { return root / "store"; }

    // Whether hub.lock can be taken on the first attempt, as when nobody holds it.
    bool lockIsFree() const {
        const korvel::platform::FileHandle file = korvel::platform::openLockFile(home() / "hub.lock");
        return file && korvel::platform::tryLock(file) == korvel::platform::LockAttempt::Taken;
    }
};

TEST_F(HubReliabilityTest, ConcurrentTransactionsLoseNoUpdate) {
    constexpr int kWriters = 8;
    constexpr int kTransactions = 200;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(startChild({toolPath("settings_writer"), "members", home().string(),
                                      "w" + std::to_string(w), std::to_string(kTransactions)}));
    }
    for (pid_t writer : writers) {
        EXPECT_EQ(waitChild(writer), 0);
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
        int output[2];
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        const pid_t writer = startChild({toolPath("settings_writer"), "churn", home().string()}, output[1]);
        ::close(output[1]);
        FILE* progress = ::fdopen(output[0], "r");
        long long finished = 0;
        for (int i = 0; i <= round % 4; ++i) {
            ASSERT_EQ(std::fscanf(progress, "%lld", &finished), 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        ::kill(writer, SIGKILL);
        EXPECT_EQ(waitChild(writer), 128 + SIGKILL);
        std::fclose(progress);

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

// The lock descriptor is close-on-exec: a program started while the lock is held does not
// inherit it and cannot keep it.
TEST_F(HubReliabilityTest, ChildStartedUnderTheLockDoesNotKeepIt) {
    fs::create_directories(home());
    pid_t child = 0;
    {
        const LockFile lock = lockFile(home() / "hub.lock");
        child = startChild({"/bin/sleep", "30"});
    }
    EXPECT_TRUE(lockIsFree());
    ::kill(child, SIGKILL);
    waitChild(child);
}

}  // namespace
}  // namespace hub
