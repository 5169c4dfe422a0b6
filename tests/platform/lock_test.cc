/*
 * Takes lock files by path and by name, and checks who is refused, when a lock is released and
 * which folder holds named locks. A lock lives as long as the handle it was taken through, so the
 * tests release it by resetting the handle or killing its process. The file stays behind, and a
 * held lock counts only while its path still names the locked file. The tests work under a
 * temporary root that also supplies the runtime folder, except where XDG_RUNTIME_DIR is unset on
 * purpose.
 */
#include "platform/lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/paths.h"
#include "tests/support/child_process.h"
#include "tests/support/lock_race.h"
#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

class LockTest : public korvel::testing::TempHome {};

TEST_F(LockTest, SecondOpenOfTheSameFileIsBusyInTheSameProcess) {
    Handle first = openLockFile(root / "a.lock");
    ASSERT_TRUE(first);
    EXPECT_NE(::fcntl(first.get(), F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_EQ(tryLock(first), LockAttempt::Taken);
    // A classic fcntl record lock belongs to the process and would let this second descriptor
    // through; Busy shows that the lock belongs to the open file instead.
    Handle second = openLockFile(root / "a.lock");
    ASSERT_TRUE(second);
    EXPECT_EQ(tryLock(second), LockAttempt::Busy);
    first.reset();
    EXPECT_EQ(tryLock(second), LockAttempt::Taken);
    second.reset();
    // Releasing must not unlink the file, or one process could hold the old file while another
    // locks a new one under the same name.
    EXPECT_TRUE(fs::exists(root / "a.lock"));
}

TEST_F(LockTest, LinkAtTheLockPathIsNotFollowed) {
    fs::create_symlink(root / "target", root / "link.lock");
    EXPECT_FALSE(openLockFile(root / "link.lock"));
    // The link dangles, so an open that followed it with creation allowed would have made the
    // target.
    EXPECT_FALSE(fs::exists(root / "target"));
}

// The held file stops being the lock at the path once the path names something else, or nothing.
TEST_F(LockTest, HeldFileIsTheLockOnlyWhileThePathNamesIt) {
    const fs::path path = root / "c.lock";
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool stillAt;
    };
    const Case cases[] = {
        {"none", [] {}, true},
        {"removed", [&] { fs::remove(path); }, false},
        {"replaced", [&] { korvel::testing::changeLockFile(path, korvel::testing::LockFileChange::Replaced); }, false},
        {"moved away, another name kept",
         [&] {
             // The second name keeps the file's link count at one, so a check that merely looks
             // for a count of zero would miss this change.
             fs::create_hard_link(path, root / "kept.lock");
             fs::remove(path);
         },
         false},
        {"replaced by a link to it",
         [&] {
             // Following the link leads to the very file that is held, so the path itself has to
             // be examined, not what it resolves to.
             fs::rename(path, root / "moved.lock");
             fs::create_symlink(root / "moved.lock", path);
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from a new file. fs::remove accepts a missing name and removes a link
        // rather than its target.
        for (const char* name : {"c.lock", "kept.lock", "moved.lock"}) fs::remove(root / name);
        const Handle held = openLockFile(path);
        ASSERT_EQ(tryLock(held), LockAttempt::Taken);
        c.apply();
        EXPECT_EQ(isLockFileAt(held, path), c.stillAt) << c.change;
    }
}

TEST_F(LockTest, LockDiesWithItsProcess) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Handle held = openLockFile(root / "b.lock");
        // _exit skips the destructors and exit handlers copied from the parent. The parent then
        // sees a normal exit and fails at WIFSIGNALED.
        if (!held || tryLock(held) != LockAttempt::Taken) {
            ::_exit(1);
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    // SIGKILL leaves the child no chance to unlock. Once it is collected, the kernel has closed
    // its descriptors, so the lock must be free.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    Handle after = openLockFile(root / "b.lock");
    EXPECT_EQ(tryLock(after), LockAttempt::Taken);
}

TEST_F(LockTest, NamedLockIsHeldOncePerUser) {
    std::optional<Handle> first = tryNamedLock("Korvel.Test.Marker");
    ASSERT_TRUE(first);
    EXPECT_FALSE(tryNamedLock("Korvel.Test.Marker"));
    first.reset();
    EXPECT_TRUE(tryNamedLock("Korvel.Test.Marker"));
    EXPECT_TRUE(fs::is_regular_file(root / "runtime" / "korvel" / "Korvel.Test.Marker"));
}

TEST_F(LockTest, NamedLockWhoseFileWasRemovedOrReplacedMeanwhileIsBusy) {
    const fs::path path = root / "runtime" / "korvel" / "Korvel.Test.Marker";
    for (const auto change : {korvel::testing::LockFileChange::Removed, korvel::testing::LockFileChange::Replaced}) {
        // A lock on a file that has lost its name excludes nobody, because the next taker opens
        // another file at the path. The taker has to answer busy instead of claiming it.
        EXPECT_EQ(korvel::testing::takeWhileChanged(path, change, {"named", "Korvel.Test.Marker"}), "busy");
    }
}

TEST_F(LockTest, RuntimeFolderIsPrivateAndNeverALink) {
    const fs::path folder = runtimeFolder();
    EXPECT_EQ(folder, root / "runtime" / "korvel");
    struct stat info {};
    // lstat describes the entry itself, so the mode checked is not that of a link's target.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    fs::remove(folder);
    fs::create_directory(root / "elsewhere");
    fs::create_symlink(root / "elsewhere", folder);
    EXPECT_THROW(runtimeFolder(), std::system_error);
}

TEST_F(LockTest, RuntimeFolderFallsBackToTmp) {
    const std::string uid = std::to_string(::getuid());
    if (fs::exists(fs::path("/run/user") / uid)) {
        GTEST_SKIP() << "This user has a login runtime folder, which comes before the fallback.";
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtimeFolder(), fs::path("/tmp") / ("korvel-" + uid));
}

// A program started without XDG_RUNTIME_DIR, as an agent starts its MCP servers, takes its named
// locks in the login runtime folder. It runs in a mount namespace of its own where a temporary
// folder stands in for /run/user, so the real one is never written.
TEST_F(LockTest, ProgramWithoutRuntimeVariableLocksInTheLoginRuntimeFolder) {
    const std::string namespaced = "unshare --user --map-current-user --mount ";
    // Tries the namespace with a harmless command first; a missing unshare tool gives a nonzero
    // status just as a refusal does.
    if (!fs::is_directory("/run/user") || std::system((namespaced + "true 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "No /run/user to cover, or no mount namespace for this user.";
    }
    const fs::path runUser = root / "run-user";
    const fs::path login = runUser / std::to_string(::getuid());
    fs::create_directories(login);
    // Creation modes pass through the umask, and a login folder open to others is not accepted.
    fs::permissions(login, fs::perms(0700));
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string command = namespaced + "sh -c 'mount --bind \"$0\" /run/user && exec \"$1\" named \"$2\"' '" +
                                runUser.string() + "' '" + korvel::testing::toolPath("lock_taker").string() +
                                "' Korvel.Test.LoginFolder";
    FILE* taker = ::popen(command.c_str(), "r");
    ASSERT_NE(taker, nullptr);
    // Reads to the end before pclose, which then yields the exit status of the whole command.
    const std::string said = korvel::testing::readAll(::fileno(taker));
    EXPECT_EQ(::pclose(taker), 0);
    EXPECT_EQ(said, "taken\n");
    EXPECT_TRUE(fs::is_regular_file(login / "korvel" / "Korvel.Test.LoginFolder"));
}

}  // namespace
}  // namespace korvel::platform
