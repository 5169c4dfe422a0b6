/*
 * Takes locks on files in a temporary folder and checks who gets them and which message a refused
 * taker sees. A LockFile object holds its lock until it goes out of scope, so the blocks and named
 * variables in these tests decide how long a lock lasts. Competition is tried within one process,
 * against a forked process and against a file that changes while it is being taken.
 */
#include "core/lock_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/failure.h"
#include "tests/support/lock_race.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;

// Gives each test the folder named root to work in.
class LockFileTest : public korvel::testing::TempHome {};

TEST_F(LockFileTest, CreatesTheFileAndNeverDeletesIt) {
    {
        const LockFile lock = lockFile(root / "hub.lock");
        EXPECT_TRUE(fs::is_regular_file(root / "hub.lock"));
    }
    EXPECT_TRUE(fs::exists(root / "hub.lock"));
    EXPECT_EQ(fs::file_size(root / "hub.lock"), 0u);
    // The file left by the first lock does not count as a held lock; taking it again must succeed.
    const LockFile again = lockFile(root / "hub.lock");
}

TEST_F(LockFileTest, SecondLockInTheSameProcessIsRefused) {
    // Needs a name: a temporary would release the lock at the end of this statement. Classic POSIX
    // record locks do not conflict within one process, so this refusal needs more than they offer.
    const LockFile first = lockFile(root / "hub.lock");
    EXPECT_EQ(failureOf([&] { lockFile(root / "hub.lock"); }), "Cannot lock Hub settings in " + root.string());
}

TEST_F(LockFileTest, LinksFoldersAndMissingFoldersAreRefused) {
    fs::create_directory(root / "folder.lock");
    // The link's target does not exist, so opening through the link could create it; the last
    // check proves that this did not happen.
    fs::create_symlink(root / "elsewhere", root / "link.lock");
    struct Case {
        fs::path path;
        std::string message;
    };
    const Case cases[] = {
        {root / "folder.lock", "Expected an ordinary local file: " + (root / "folder.lock").string()},
        {root / "link.lock", "Expected an ordinary local file: " + (root / "link.lock").string()},
        {root / "absent" / "hub.lock", "Cannot lock Hub settings in " + (root / "absent").string()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { lockFile(c.path); }), c.message);
    }
    EXPECT_FALSE(fs::exists(root / "elsewhere"));
}

// The waiter retries while another process holds the lock and gets it once the holder lets go.
TEST_F(LockFileTest, WaitsForAHolderInAnotherProcess) {
    // Tells the parent when the lock is held. Without it the parent could take the lock first and
    // the test would prove nothing about waiting.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const LockFile lock = lockFile(root / "hub.lock");
        if (::write(ready[1], "x", 1) != 1) {
            ::_exit(1);
        }
        // Holds the lock while the parent starts trying. The _exit call that follows runs no
        // destructors, so the lock is released by the end of the process itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const LockFile lock = lockFile(root / "hub.lock");
    int status = -1;
    EXPECT_EQ(::waitpid(holder, &status, 0), holder);
    // Zero means a normal exit with code 0, so the holder did get the lock and announced it.
    EXPECT_EQ(status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A taker that opened the file before it was removed or replaced must not lock it alongside the
// holder of the file that the path names now: it waits for that one instead.
TEST_F(LockFileTest, AFileRemovedOrReplacedMeanwhileIsNotTaken) {
    const fs::path path = root / "hub.lock";
    for (const auto change : {korvel::testing::LockFileChange::Removed, korvel::testing::LockFileChange::Replaced}) {
        // Either change must end in the same refusal as a lock that stays busy, not in a lock on
        // the stale file.
        EXPECT_EQ(korvel::testing::takeWhileChanged(path, change, {"file", path.string()}),
                  "Cannot lock Hub settings in " + root.string());
    }
}

}  // namespace
}  // namespace hub
