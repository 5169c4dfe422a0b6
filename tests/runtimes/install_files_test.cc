/*
 * Exercises the file helpers that an install relies on, from fresh names and folder chains to
 * exclusive creation and full writes. The path tests build their folders, files and links under
 * the temporary root of the fixture. Failures are compared as whole texts through failureOf, with
 * kNoFailure standing for a call that succeeds, so both the wording and the path it names are part
 * of what is checked.
 */
#include "runtimes/install_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class InstallFilesTest : public korvel::testing::TempHome {};

TEST(RandomName, IsTwentyFourLowerCaseHexCharactersAndFresh) {
    std::set<std::string> seen;
    // The set drops duplicates, so 50 draws leave 50 members only if no name repeats.
    for (int i = 0; i < 50; ++i) {
        const std::string name = randomName();
        EXPECT_EQ(name.size(), 24u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST_F(InstallFilesTest, FolderChainFailures) {
    fs::create_directories(root / "real" / "inner");
    fs::create_symlink(root / "real", root / "link");
    writeText(root / "file", "x");
    struct Case {
        fs::path path;
        std::string message;
    };
    // The message names the first folder that fails, not the whole path. The dotted paths lead to
    // folders that exist, so their refusal depends on the spelling alone. A name of 300 characters
    // exceeds the 255 byte limit of Linux file systems, giving an error other than absence.
    const Case cases[] = {
        {"relative/folder", "Expected an absolute local path"},
        {"//server/share", "Expected an absolute local path"},
        {root / "real" / ".." / "real", "Invalid path component"},
        {root / "real" / "." / "inner", "Invalid path component"},
        {root / "link" / "inner", "Linked path: " + (root / "link").string()},
        {root / "missing" / "inner", "Missing folder: " + (root / "missing").string()},
        {root / "file" / "inner", "Missing folder: " + (root / "file").string()},
        {root / std::string(300, 'n') / "inner", "Cannot inspect " + (root / std::string(300, 'n')).string()},
        {root / "real" / "inner", kNoFailure},
        {root / "real" / "inner/", kNoFailure},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { ensureLocalFolder(c.path, false); }), c.message) << c.path;
    }
}

TEST_F(InstallFilesTest, CreatingFormMakesMissingFoldersButNotThroughLinks) {
    ensureLocalFolder(root / "a" / "b" / "c", true);
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    fs::create_directory(root / "target");
    fs::create_symlink(root / "target", root / "link");
    EXPECT_EQ(failureOf([&] { ensureLocalFolder(root / "link" / "new", true); }),
              "Linked path: " + (root / "link").string());
    // The link is refused before anything is created behind it.
    EXPECT_FALSE(fs::exists(root / "target" / "new"));
}

TEST_F(InstallFilesTest, AttributesRefuseLinksAndReportAbsence) {
    writeText(root / "file", "x");
    fs::create_symlink(root / "file", root / "link");
    EXPECT_FALSE(fileAttributes(root / "missing").has_value());
    // A path below an ordinary file counts as absent, just like a missing name.
    EXPECT_FALSE(fileAttributes(root / "file" / "below").has_value());
    EXPECT_EQ(fileAttributes(root / "file")->kind, korvel::platform::EntryKind::File);
    EXPECT_EQ(failureOf([&] { fileAttributes(root / "link"); }), "Linked path: " + (root / "link").string());
}

TEST_F(InstallFilesTest, NewFilesAreExclusiveAndExecutable) {
    const fs::path path = root / "new.bin";
    {
        const korvel::platform::Handle file = createNewFile(path);
        ASSERT_TRUE(file);
        writeAllBytes(file, "content");
    }
    EXPECT_EQ(readText(path), "content");
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(createNewFile(path));
    // Exclusive creation refuses a link even when its target is missing; following it would create
    // the target instead.
    fs::create_symlink(root / "elsewhere", root / "dangling");
    EXPECT_FALSE(createNewFile(root / "dangling"));
    EXPECT_FALSE(fs::exists(root / "elsewhere"));
}

TEST(WriteAllBytes, FailedWriteIsReported) {
    // Opening /dev/full succeeds and each write to it fails for lack of space, so the failure
    // comes from the write alone.
    const korvel::platform::Handle full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    EXPECT_EQ(failureOf([&] { writeAllBytes(full, "data"); }), "Cannot write runtime data");
}

}  // namespace
}  // namespace hub
