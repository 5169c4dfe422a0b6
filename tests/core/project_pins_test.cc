/*
 * Checks how a Hub writes, replaces and removes the KorvelVersion.txt that pins a project to one
 * engine version. A change can carry the version its caller believes is pinned, and a mismatch
 * stops it. Other tests compare the folder tree before and after refused changes, hold the pin
 * file open from this and another process, and start a pin change while the settings lock is
 * taken. The project has to be written before a Hub is asked to change its pin.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "core/hub.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/project_folder.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;
using korvel::testing::snapshotFolder;
using korvel::testing::writeFile;
using korvel::testing::writeProject;

// Expected when the version matches but the pin file cannot be removed on its own terms: it is a
// symbolic link, has a second hard link, or is held open.
const std::string kRefresh = "Cannot reset the project version. Refresh the project and try again.";

// Each hub() is a separate instance over the same store, so two of them can compete for its lock.
class ProjectPinsTest : public korvel::testing::TempHome {
protected:
    fs::path project() const { return root / "projects" / "Orbit"; }
    fs::path pinFile() const { return project() / "KorvelVersion.txt"; }
    Hub hub() const { return Hub(root / "program", root / "store"); }
};

// The last argument of pin is the version expected to be there: an empty string means no pin yet,
// and nullopt skips the comparison. That is why the second pin with an empty string fails once
// 1.4.0 is written.
TEST_F(ProjectPinsTest, PinningWritesTheVersionAndOneLineFeed) {
    writeProject(project());
    Hub model = hub();
    model.pin(project(), "1.4.0", std::string());
    EXPECT_EQ(readText(pinFile()), "1.4.0\n");
    // Five characters and one line feed, with no CR.
    EXPECT_EQ(fs::file_size(pinFile()), 6u);
    EXPECT_EQ(failureOf([&] { model.pin(project(), "1.5.0", std::string()); }), "Project version changed");
    EXPECT_EQ(failureOf([&] { model.pin(project(), "1.5.0", "1.3.0"); }), "Project version changed");
    EXPECT_EQ(readText(pinFile()), "1.4.0\n");
    // The manifest's path serves as well as the folder's.
    model.pin(project() / "Game.korvelproj", "2.0.0-rc.1", "1.4.0");
    EXPECT_EQ(readText(pinFile()), "2.0.0-rc.1\n");
    model.pin(project(), "1.4.0", std::nullopt);
    EXPECT_EQ(readText(pinFile()), "1.4.0\n");
    // Pins live in the project folder only.
    EXPECT_FALSE(fs::exists(root / "store" / "hub.json"));
}

// Replacing the file would change its inode, and rewriting it in place would change its write
// time, so both are compared.
TEST_F(ProjectPinsTest, PinningToTheSameVersionWritesNothing) {
    writeProject(project(), "Orbit", 3, "1.4.0");
    struct stat before {};
    ASSERT_EQ(::stat(pinFile().c_str(), &before), 0);
    hub().pin(project(), "1.4.0", "1.4.0");
    struct stat after {};
    ASSERT_EQ(::stat(pinFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ProjectPinsTest, UnpinningRemovesTheFile) {
    writeProject(project(), "Orbit", 3, "1.4.0");
    Hub model = hub();
    EXPECT_EQ(failureOf([&] { model.unpin(project(), "1.3.0"); }), "Project version changed");
    EXPECT_TRUE(fs::exists(pinFile()));
    model.unpin(project(), "1.4.0");
    EXPECT_FALSE(fs::exists(pinFile()));
    EXPECT_EQ(model.readProject(project()).version, "");
    // With the file gone, the expected 1.4.0 no longer matches, so a second unpin reports a change
    // instead of passing silently.
    EXPECT_EQ(failureOf([&] { model.unpin(project(), "1.4.0"); }), "Project version changed");
}

TEST_F(ProjectPinsTest, BadInputChangesNothing) {
    struct Case {
        std::function<void()> arrange;
        std::function<void(Hub&)> action;
        std::string message;
    };
    // Input errors come first, then damaged pin files. A 7-byte file with a second line feed is
    // read and rejected for its content, while 5 + 124 = 129 bytes already fail as unreadable. The
    // link cases use a pin that matches the expected version, so the refusal is due to the link.
    const Case cases[] = {
        {[] {}, [&](Hub& h) { h.pin(project(), "1.4", std::nullopt); }, "Choose an exact Korvel version"},
        {[] {}, [&](Hub& h) { h.pin(project(), "v1.4.0", std::nullopt); }, "Choose an exact Korvel version"},
        {[] {}, [&](Hub& h) { h.unpin(project(), ""); }, "Expected a pinned Korvel version"},
        {[&] { writeFile(pinFile(), "1.4.0\n\n"); }, [&](Hub& h) { h.pin(project(), "1.5.0", std::nullopt); },
         "Expected one exact engine version in KorvelVersion.txt"},
        {[&] { writeFile(pinFile(), "1.4.0" + std::string(124, '\n')); }, [&](Hub& h) { h.unpin(project(), "1.4.0"); },
         "Cannot read " + pinFile().string()},
        {[&] { fs::remove(project() / "Game.korvelproj"); }, [&](Hub& h) { h.pin(project(), "1.5.0", std::nullopt); },
         "Select an existing .korvelproj"},
        {[&] {
             writeFile(root / "shared-pin.txt", "1.4.0\n");
             fs::create_symlink(root / "shared-pin.txt", pinFile());
         },
         [&](Hub& h) { h.unpin(project(), "1.4.0"); }, kRefresh},
        {[&] {
             writeFile(pinFile(), "1.4.0\n");
             fs::create_hard_link(pinFile(), root / "second-name.txt");
         },
         [&](Hub& h) { h.unpin(project(), "1.4.0"); }, kRefresh},
    };
    for (const Case& c : cases) {
        // The two link files lie outside projects and need their own removal; left over, they
        // would make the next case's creation of the same name fail.
        fs::remove_all(root / "projects");
        fs::remove(root / "shared-pin.txt");
        fs::remove(root / "second-name.txt");
        // Written before arrange runs, because the arrangements alter or delete files of this
        // project.
        writeProject(project());
        c.arrange();
        Hub model = hub();
        model.update([](korvel::Json&) {});  // the storage folder and its lock exist beforehand
        const korvel::testing::FolderSnapshot before = snapshotFolder(root);
        EXPECT_EQ(failureOf([&] { c.action(model); }), c.message);
        EXPECT_EQ(snapshotFolder(root), before);
    }
}

// Holds the file open in a child process until destroyed.
class HeldElsewhere {
public:
    // The child opens the file, reports success or failure through one pipe and then waits on the
    // other. The constructor returns after that report, so the file is already open when holding()
    // says so.
    explicit HeldElsewhere(const fs::path& file) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(release_[1]);
            // The child has just closed its copy of the release pipe's write end. Had it kept
            // that, its own read would never see the end of the pipe and it would not exit.
            const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            char byte = held >= 0 ? '1' : '0';
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        char byte = '0';
        (void)!::read(ready[0], &byte, 1);
        holding_ = byte == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Closing the write end ends the child's wait, so it must come before waitpid; the other way
    // round both processes would wait for each other.
    ~HeldElsewhere() {
        ::close(release_[1]);
        ::close(release_[0]);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    bool holding() const { return holding_; }

private:
    int release_[2] = {-1, -1};
    // Stays -1 when no child was started, which tells the destructor that there is nothing to wait
    // for.
    pid_t child_ = -1;
    bool holding_ = false;
};

TEST_F(ProjectPinsTest, UnpinningAFileHeldOpenIsRefusedAtOnce) {
    writeProject(project(), "Orbit", 3, "1.4.0");
    Hub model = hub();
    {
        const HeldElsewhere other(pinFile());
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(failureOf([&] { model.unpin(project(), "1.4.0"); }), kRefresh);
        // The version is compared before the file's availability matters, so a wrong expectation
        // gets its own message even while the file is held.
        EXPECT_EQ(failureOf([&] { model.unpin(project(), "1.3.0"); }), "Project version changed");
    }
    // A descriptor in the Hub's own process blocks the removal just as one in another process
    // does. Once it is closed, the same call succeeds.
    const int held = ::open(pinFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    EXPECT_EQ(failureOf([&] { model.unpin(project(), "1.4.0"); }), kRefresh);
    ::close(held);
    EXPECT_TRUE(fs::exists(pinFile()));
    EXPECT_EQ(failureOf([&] { model.unpin(project(), "1.4.0"); }), kNoFailure);
    EXPECT_FALSE(fs::exists(pinFile()));
}

// Pinning from inside another Hub's update finds the store's lock taken. It must fail instead of
// waiting, since the holder cannot finish until the callback returns, and it must leave no pin
// file behind.
TEST_F(ProjectPinsTest, PinChangesRunUnderTheSettingsLock) {
    writeProject(project());
    Hub model = hub();
    Hub other = hub();
    EXPECT_EQ(failureOf([&] { model.update([&](korvel::Json&) { other.pin(project(), "1.4.0", std::nullopt); }); }),
              "Cannot lock Hub settings in " + (root / "store").string());
    EXPECT_FALSE(fs::exists(pinFile()));
}

}  // namespace
}  // namespace hub
