/*
 * Exercises the file helpers on real files, links and folders inside a temporary home. Many tests
 * set up an entry that a careless call would follow, overwrite or delete, then check both the
 * result and that the entry is still as it was. Helpers that take a folder handle are given an
 * empty one when the path is complete in itself. Some results are error codes, where false means
 * success, while others are handles or optionals, where false means failure.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <chrono>
#include <optional>
#include <system_error>

#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public korvel::testing::TempHome {};

TEST_F(FilesTest, EntryKindSeesLinksAsThemselves) {
    writeText(root / "file", "x");
    fs::create_directory(root / "folder");
    fs::create_symlink(root / "folder", root / "link");
    struct Case {
        fs::path path;
        EntryKind kind;
    };
    // The link points to a folder and is still reported as a link. A path below a plain file
    // counts as missing, like a name that does not exist, and a device such as /dev/null is
    // neither file nor folder.
    const Case cases[] = {
        {root / "file", EntryKind::File},
        {root / "folder", EntryKind::Folder},
        {root / "link", EntryKind::Link},
        {root / "absent", EntryKind::Missing},
        {root / "file" / "below", EntryKind::Missing},
        {"/dev/null", EntryKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entryKind(c.path), c.kind) << c.path;
    }
}

TEST_F(FilesTest, CreateExclusiveRefusesAnyExistingEntry) {
    writeText(root / "taken", "old");
    fs::create_symlink(root / "nowhere", root / "dangling");
    EXPECT_FALSE(createExclusive(root / "taken"));
    // The link's target does not exist, so following it would create "nowhere" outside the name
    // asked for. The check after this one proves that it was not created.
    EXPECT_FALSE(createExclusive(root / "dangling"));
    EXPECT_FALSE(fs::exists(root / "nowhere"));
    Handle fresh = createExclusive(root / "fresh");
    ASSERT_TRUE(fresh);
    // The handle must not be inherited by programs started later.
    EXPECT_NE(::fcntl(fresh.get(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_TRUE(writeAllAndSync(fresh, "new"));
    // Closed first, so the text is read back from the file by name, independently of the handle
    // that wrote it.
    fresh.reset();
    EXPECT_EQ(readText(root / "fresh"), "new");
}

TEST_F(FilesTest, RenameReplacesOnlyWhenAsked) {
    writeText(root / "target", "old");
    writeText(root / "a", "a");
    // The refusal must leave both sides alone: the old target keeps its text and the source keeps
    // its name.
    EXPECT_FALSE(renameDurably(root / "a", root / "target", false));
    EXPECT_EQ(readText(root / "target"), "old");
    EXPECT_TRUE(fs::exists(root / "a"));
    EXPECT_TRUE(renameDurably(root / "a", root / "target", true));
    EXPECT_EQ(readText(root / "target"), "a");
    writeText(root / "b", "b");
    EXPECT_TRUE(renameDurably(root / "b", root / "created", false));
    EXPECT_EQ(readText(root / "created"), "b");
}

TEST_F(FilesTest, ARenameThatIsRefusedSaysWhyAndWhetherToTryAgain) {
    fs::create_directories(root / "from" / "inner");
    writeText(root / "taken" / "file", "x");
    const std::error_code refused = renameWithoutReplacingDurably(root / "from", root / "taken");
    // The target is a folder with a file in it, and the system may report that as existing or as
    // not empty, so either reason is accepted.
    EXPECT_TRUE(refused == std::errc::file_exists || refused == std::errc::directory_not_empty) << refused.message();
    EXPECT_FALSE(isTransientRenameFailure(refused));
    EXPECT_EQ(renameWithoutReplacingDurably(root / "absent", root / "other"), std::errc::no_such_file_or_directory);
    // An empty error code is success here; the folder moves together with what is inside it.
    EXPECT_FALSE(renameWithoutReplacingDurably(root / "from", root / "moved"));
    EXPECT_TRUE(fs::is_directory(root / "moved" / "inner"));

    struct Case {
        std::errc error;
        bool transient;
    };
    // Only conditions that may pass by themselves, a busy entry or a program file in use, are
    // worth another try. An existing target, lacking permission or another device will give the
    // same result again.
    const Case cases[] = {
        {std::errc::device_or_resource_busy, true},
        {std::errc::text_file_busy, true},
        {std::errc::file_exists, false},
        {std::errc::permission_denied, false},
        {std::errc::cross_device_link, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTransientRenameFailure(std::make_error_code(c.error)), c.transient)
            << std::make_error_code(c.error).message();
    }
    // No error at all is no failure to retry.
    EXPECT_FALSE(isTransientRenameFailure(std::error_code()));
}

TEST_F(FilesTest, AReadInterruptedByASignalIsRetried) {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};  // no SA_RESTART: the blocked read returns EINTR
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &saved), 0);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const Handle readEnd(ends[0]);
    const Handle writeEnd(ends[1]);
    // Taken before the writer starts, because inside it pthread_self would name the writer and the
    // signal would miss the blocked read.
    const pthread_t reader = ::pthread_self();
    std::thread writer([&] {
        // The first pause gives the main thread time to block in the read before the signal; the
        // second lets the read be interrupted while the pipe is still empty. A read that was not
        // retried would then come back without the four bytes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(writeAll(writeEnd, "late"));
    });
    char buffer[8];
    const std::optional<std::size_t> got = readSome(readEnd, buffer, sizeof buffer);
    // Joined before any assertion can leave the test, since destroying a thread that is still
    // joinable ends the program, and before the old signal action returns.
    writer.join();
    ::sigaction(SIGUSR1, &saved, nullptr);
    // Four bytes into a buffer of eight: the read returns what is there and does not wait for the
    // rest.
    ASSERT_EQ(got, std::optional<std::size_t>(4));
    EXPECT_EQ(std::string(buffer, 4), "late");
}

TEST_F(FilesTest, IdentityFollowsTheEntryNotItsName) {
    writeText(root / "one", "1");
    const auto before = entryIdentity(root / "one");
    ASSERT_TRUE(before);
    fs::rename(root / "one", root / "two");
    EXPECT_EQ(entryIdentity(root / "two"), before);
    // Same name and same content, but a new entry. The first file lives on as "two", so the system
    // cannot give its identity to this one.
    writeText(root / "one", "1");
    EXPECT_NE(entryIdentity(root / "one"), before);
    EXPECT_FALSE(entryIdentity(root / "absent"));
}

TEST_F(FilesTest, EntriesOfAFolderAreOpenedWithoutFollowingLinks) {
    writeText(root / "dir" / "file", "content");
    fs::create_symlink(root / "dir" / "file", root / "dir" / "link");
    fs::create_directory(root / "dir" / "sub");
    // The last argument says whether a folder is wanted; an entry of the other kind is refused, as
    // the checks below show in both directions.
    const Handle folder = openEntry(Handle(), root / "dir", true);
    ASSERT_TRUE(folder);
    // Refused although the link leads to a regular file in the same folder.
    EXPECT_FALSE(openEntry(folder, "link", false));
    EXPECT_FALSE(openEntry(folder, "sub", false));
    EXPECT_FALSE(openEntry(folder, "file", true));
    EXPECT_TRUE(openEntry(folder, "sub", true));
    const Handle file = openEntry(folder, "file", false);
    ASSERT_TRUE(file);
    const std::optional<FileStatus> status = fileStatus(file);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->regular);
    EXPECT_EQ(status->links, 1u);
    EXPECT_TRUE(status->ownerWritable);
}

// Callers tell a missing file or a link from other failures, and see the system's reason.
TEST_F(FilesTest, FailedOpensSayWhy) {
    writeText(root / "file", "content");
    fs::create_symlink(root / "file", root / "link");
    struct Case {
        fs::path path;
        OpenedFile::Failure failure;
        std::errc error;
    };
    // A path below a plain file has its own system error but counts as Missing, while a link is a
    // failure of its own kind, so that callers can treat it differently.
    const Case cases[] = {
        {root / "missing", OpenedFile::Failure::Missing, std::errc::no_such_file_or_directory},
        {root / "file" / "below", OpenedFile::Failure::Missing, std::errc::not_a_directory},
        {root / "link", OpenedFile::Failure::Link, std::errc::too_many_symbolic_link_levels},
    };
    for (const Case& c : cases) {
        const OpenedFile opened = openWithoutFollowing(c.path);
        EXPECT_FALSE(opened.file) << c.path;
        EXPECT_EQ(opened.failure, c.failure) << c.path;
        EXPECT_EQ(opened.error, c.error) << c.path;
    }
    const OpenedFile opened = openWithoutFollowing(root / "file");
    ASSERT_TRUE(opened.file);
    EXPECT_FALSE(opened.error);
    // Starts out holding an error, to prove that a successful call clears it.
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_TRUE(fileStatus(opened.file, error));
    EXPECT_FALSE(error);
    // An empty handle holds no open file, which the system reports as a bad descriptor.
    EXPECT_FALSE(fileStatus(Handle(), error));
    EXPECT_EQ(error, std::errc::bad_file_descriptor);
}

TEST_F(FilesTest, StatusOfAnEntryInsideAnOpenFolder) {
    writeText(root / "dir" / "file", "content");
    fs::create_hard_link(root / "dir" / "file", root / "dir" / "second");
    fs::create_symlink("file", root / "dir" / "link");
    fs::create_directory(root / "dir" / "sub");
    const Handle folder = openEntry(Handle(), root / "dir", true);
    ASSERT_TRUE(folder);
    struct Case {
        const char* name;
        bool follow;
        EntryKind kind;
        std::uint64_t links;
    };
    // "file" has two links because of the hard link "second"; the symbolic link reports those 2
    // when followed and its own single one when not. The empty folder has 2, its name and its own
    // "." entry. A missing entry is a valid status with kind Missing and 0 links, not an error.
    const Case cases[] = {
        {"file", false, EntryKind::File, 2},     {"link", true, EntryKind::File, 2},
        {"link", false, EntryKind::Link, 1},     {"sub", false, EntryKind::Folder, 2},
        {"absent", true, EntryKind::Missing, 0}, {"file/below", true, EntryKind::Missing, 0},
    };
    for (const Case& c : cases) {
        std::error_code error;
        const std::optional<EntryStatus> status = entryStatusAt(folder, c.name, c.follow, error);
        ASSERT_TRUE(status) << c.name;
        EXPECT_FALSE(error) << c.name;
        EXPECT_EQ(status->kind, c.kind) << c.name;
        EXPECT_EQ(status->links, c.links) << c.name;
    }
    std::error_code error;
    const std::optional<EntryStatus> sub = entryStatusAt(Handle(), root / "dir" / "sub", false, error);
    ASSERT_TRUE(sub);
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before its seconds are compared; floor drops the fraction.
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(root / "dir" / "sub"));
    EXPECT_EQ(sub->writeSeconds, std::chrono::floor<std::chrono::seconds>(written).time_since_epoch().count());
    // A loop of links is no missing entry: it is an error the caller must hear of.
    fs::create_symlink("loop", root / "dir" / "loop");
    EXPECT_FALSE(entryStatusAt(folder, "loop", true, error));
    EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
}

TEST_F(FilesTest, RemovalSparesANameThatWasReplaced) {
    writeText(root / "dir" / "file", "first");
    const Handle folder = openEntry(Handle(), root / "dir", true);
    const FileIdentity first = *entryIdentity(root / "dir" / "file");
    // The first file is kept under another name, so its identity stays in use and the second file
    // cannot receive the same one by chance.
    fs::rename(root / "dir" / "file", root / "dir" / "kept");
    writeText(root / "dir" / "file", "second");
    EXPECT_FALSE(removeIfSame(folder, "file", first));
    EXPECT_TRUE(fs::exists(root / "dir" / "file"));
    // With the identity of the file that now holds the name, the same call does remove it.
    EXPECT_TRUE(removeIfSame(folder, "file", *entryIdentity(root / "dir" / "file")));
    EXPECT_FALSE(fs::exists(root / "dir" / "file"));
}

}  // namespace
}  // namespace korvel::platform
