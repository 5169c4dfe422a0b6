/*
 * Checks the tests for ordinary files and folders and the size-limited read. An absent path is a
 * plain false for the first but an error for the second, while a path of the wrong kind makes both
 * throw.
 */
#include "core/file_checks.h"

#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;

class FileChecksTest : public korvel::testing::TempHome {};

TEST_F(FileChecksTest, OrdinaryPathCheck) {
    writeText(root / "file", "x");
    fs::create_directory(root / "folder");
    fs::create_symlink(root / "folder", root / "link");
    struct Case {
        fs::path path;
        bool folder;
        std::string outcome;
    };
    // A path below a file counts as absent, not as an error. The link is refused although it leads
    // to a real folder, so the entry itself is judged and not its target.
    const Case cases[] = {
        {root / "file", false, "true"},
        {root / "folder", true, "true"},
        {root / "absent", true, "false"},
        {root / "file" / "below", false, "false"},
        {root / "file", true, "Expected an ordinary local folder: " + (root / "file").string()},
        {root / "folder", false, "Expected an ordinary local file: " + (root / "folder").string()},
        {root / "link", true, "Expected an ordinary local folder: " + (root / "link").string()},
        {"/dev/null", false, "Expected an ordinary local file: /dev/null"},
    };
    for (const Case& c : cases) {
        std::string outcome;
        try {
            outcome = checkOrdinaryPath(c.path, c.folder) ? "true" : "false";
        } catch (const std::runtime_error& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.outcome) << c.path;
    }
}

TEST_F(FileChecksTest, LimitedReadDropsOneByteOrderMark) {
    // The mark is the three bytes EF BB BF. Of two marks the second stays as content, and two
    // bytes of an unfinished mark are kept.
    writeText(root / "bom", "\xEF\xBB\xBF\xEF\xBB\xBFx");
    writeText(root / "short", "\xEF\xBB");
    writeText(root / "exact", std::string(10, 'a'));
    EXPECT_EQ(readFileLimited(root / "bom", 100), "\xEF\xBB\xBFx");
    EXPECT_EQ(readFileLimited(root / "short", 100), "\xEF\xBB");
    EXPECT_EQ(readFileLimited(root / "exact", 10), std::string(10, 'a'));
}

TEST_F(FileChecksTest, LimitedReadRefusesLargeMissingAndSpecialFiles) {
    writeText(root / "large", std::string(11, 'a'));
    // Eleven bytes are one over the limit of 10, which the test above shows is itself allowed.
    // /dev/zero never ends, so a read without a limit would not return.
    for (const fs::path& path : {root / "large", root / "absent", root, fs::path("/dev/zero")}) {
        try {
            readFileLimited(path, 10);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Cannot read " + path.string());
        }
    }
}

}  // namespace
}  // namespace hub
