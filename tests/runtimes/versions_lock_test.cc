/*
 * Tests hub::lockVersions, which locks a file inside the versions folder and returns a LockFile
 * that holds the lock until it is destroyed. A lock that is held, changed meanwhile, missing its
 * folder or replaced by a link is refused with the same message, kBusy. The file stays after
 * release, so its presence says nothing about whether the versions are busy.
 */
#include "runtimes/versions_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/support/failure.h"
#include "tests/support/lock_race.h"
#include "tests/support/temp_home.h"

namespace {

using VersionsLock = korvel::testing::TempHome;
const std::string kBusy = "Korvel versions are busy or the folder is not writable";

}  // namespace

TEST_F(VersionsLock, SecondHolderIsRefusedAtOnceAndTheFileStays) {
    const auto versions = root / "versions";
    std::filesystem::create_directories(versions);
    // The optional allows the lock to be released by reset in the middle of the test.
    std::optional<hub::LockFile> held(hub::lockVersions(versions));
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::lockVersions(versions); }), kBusy);
    held.reset();
    EXPECT_TRUE(std::filesystem::is_regular_file(versions / hub::kVersionsLockName));
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::lockVersions(versions); }), korvel::testing::kNoFailure);
}

TEST_F(VersionsLock, AFileRemovedOrReplacedMeanwhileIsNotTaken) {
    const auto versions = root / "versions";
    std::filesystem::create_directories(versions);
    // If the name vanishes or comes to mean another file while the lock is being taken, a lock on
    // the old file would keep nobody out, so both changes count as busy.
    for (const auto change : {korvel::testing::LockFileChange::Removed, korvel::testing::LockFileChange::Replaced}) {
        EXPECT_EQ(korvel::testing::takeWhileChanged(versions / hub::kVersionsLockName, change,
                                                    {"versions", versions.string()}),
                  kBusy);
    }
}

TEST_F(VersionsLock, AHolderThatDiesLeavesTheVersionsFree) {
    const auto versions = root / "versions";
    std::filesystem::create_directories(versions);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The holder must be a real process, because SIGKILL ends it without running the LockFile
    // destructor; the system alone has to free the lock.
    pid_t child = ::fork();
    if (child == 0) {
        hub::LockFile held = hub::lockVersions(versions);
        [[maybe_unused]] auto written = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    // Waits until the child holds the lock. Without this the next check could come first and take
    // the lock itself.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::lockVersions(versions); }), kBusy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned, so the child is gone and its descriptors are closed before this
    // attempt.
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::lockVersions(versions); }), korvel::testing::kNoFailure);
}

TEST_F(VersionsLock, AMissingOrLinkedLockPlaceIsRefused) {
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::lockVersions(root / "missing"); }), kBusy);
    std::filesystem::create_directories(root / "versions");
    // The target does not exist, so a lock that followed the link could create a file outside the
    // versions folder.
    std::filesystem::create_symlink(root / "elsewhere", root / "versions" / hub::kVersionsLockName);
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::lockVersions(root / "versions"); }), kBusy);
}
