/*
 * Calls uninstallVersion on an installed 1.4.0, which must either remove the version and move its
 * screenshots to the editor folder under root, or refuse with an exact message. Refusals are
 * checked by comparing snapshots of the versions folder from before and after the call. Since a
 * refusal changes nothing, several tests go on to call it again on the same installation.
 */
#include "runtimes/version_removal.h"

#include <gtest/gtest.h>

#include "core/storage_names.h"
#include "runtimes/runtime_in_use.h"
#include "tests/runtimes/editor_data.h"
#include "tests/support/failure.h"
#include "tests/support/few_descriptors.h"
#include "tests/support/install_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::names::Program;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class VersionRemovalTest : public korvel::testing::InstallTest {
protected:
    // The base set-up comes first because install depends on the fixture it prepares. Each test
    // then starts with 1.4.0 in place and adds to it or copies it.
    void SetUp() override {
        InstallTest::SetUp();
        install("1.4.0");
    }

    // Returns the failure text or kNoFailure. It works on the fixture's own versions folder, so
    // the test of another folder calls uninstallVersion itself.
    std::string removal(const std::string& version = "1.4.0") {
        return failureOf([&] { uninstallVersion(version, versions()); });
    }
};

TEST_F(VersionRemovalTest, RemovesTheVersionAndKeepsItsScreenshots) {
    writeText(target("1.4.0") / "Shot-1234567890123.png", korvel::testing::screenshot());
    // A layout is a known editor file, so it does not block the removal as notes.txt does below.
    // Unlike the screenshot it is deleted along with the version.
    writeText(target("1.4.0") / "studio.layout", korvel::testing::kLayout);
    EXPECT_EQ(removal(), kNoFailure);
    EXPECT_FALSE(fs::exists(target("1.4.0")));
    EXPECT_TRUE(clean());
    EXPECT_EQ(readText(root / kEditorFolderName / "Shot-1234567890123.png"), korvel::testing::screenshot());
    EXPECT_NO_THROW(lockVersions(versions()));
}

// More screenshots than the process may open files: each is examined, closed and moved.
TEST_F(VersionRemovalTest, MoreScreenshotsThanOpenFilesAreMoved) {
    constexpr int kShots = 300;
    auto shotName = [](int n) { return "Shot-" + std::to_string(1000000000000 + n) + ".png"; };
    for (int n = 0; n < kShots; ++n) {
        // The argument cycles through seven values, so neighbouring screenshots differ and a
        // mix-up during the move would show: shot 8 is made with 61, shot 9 with 62.
        writeText(target("1.4.0") / shotName(n), korvel::testing::screenshot(60 + n % 7));
    }
    writeText(target("1.4.0") / "studio.layout", korvel::testing::kLayout);
    // 40 spare descriptors against 300 files: the removal succeeds only if it closes each
    // screenshot before going much further.
    EXPECT_EQ(korvel::testing::withSpareDescriptors(40, [&] { return removal(); }), kNoFailure);
    EXPECT_FALSE(fs::exists(target("1.4.0")));
    EXPECT_TRUE(clean());
    for (int n = 0; n < kShots; ++n) {
        ASSERT_EQ(readText(root / kEditorFolderName / shotName(n)), korvel::testing::screenshot(60 + n % 7)) << n;
    }
}

// Names that are not UTF-8 are shown with those bytes escaped, in the message each kind has.
TEST_F(VersionRemovalTest, NamesThatAreNotUtf8AreShownEscaped) {
    enum class Kind { File, Folder, ReadOnlyFile };
    struct Case {
        const char* entry;
        Kind kind;
        std::string message;
    };
    // Only bytes that do not form valid UTF-8 are escaped. In the folder name the lone E9 becomes
    // the four characters \xE9, while the pair C3 A0 is valid and is shown unchanged.
    const Case cases[] = {
        {"caf\xE9.txt", Kind::File, "Unrecognized file: caf\\xE9.txt. Move it out of the installation first."},
        {"d\xE9j\xC3\xA0", Kind::Folder,
         "Unrecognized folder: d\\xE9j\xC3\xA0. Move it out of the installation first."},
        {"shaders/\xFF", Kind::File, "Unrecognized file: shaders/\\xFF. Move it out of the installation first."},
        {"r\xE9", Kind::ReadOnlyFile, "Read-only runtime file: r\\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path entry = target("1.4.0") / c.entry;
        if (c.kind == Kind::Folder) {
            fs::create_directory(entry);
        } else {
            writeText(entry, "mine");
        }
        if (c.kind == Kind::ReadOnlyFile) {
            // This file is also unrecognized, yet the expected message is the read-only one, so
            // that check takes precedence.
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::remove);
        }
        const korvel::testing::FolderSnapshot before = versionsSnapshot();
        EXPECT_EQ(removal(), c.message);
        EXPECT_EQ(versionsSnapshot(), before);
        // The next case must meet only its own entry, and the removal after the loop must meet
        // none. Deleting the read-only file works because on POSIX that depends on the permissions
        // of its folder.
        fs::remove(entry);
    }
    EXPECT_EQ(removal(), kNoFailure);
}

TEST_F(VersionRemovalTest, RunningProgramsOfTheVersionStopIt) {
    const korvel::testing::FolderSnapshot before = versionsSnapshot();
    run(target("1.4.0"), Program::Editor);
    // Caught directly because the type matters here: RuntimeInUse also carries the version, which
    // the text from failureOf would not show on its own.
    try {
        uninstallVersion("1.4.0", versions());
        FAIL() << "removed while in use";
    } catch (const RuntimeInUse& error) {
        EXPECT_EQ(error.version(), "1.4.0");
        EXPECT_STREQ(error.what(), "Korvel 1.4.0 is in use.\nClose Korvel Editor.");
    }
    // The editor from above is still running, so the message now has a line for each program, with
    // the editor first.
    run(target("1.4.0"), Program::Workspace);
    EXPECT_EQ(removal(),
              "Korvel 1.4.0 is in use.\nClose Korvel Editor.\n"
              "Disconnect the MCP workspace or finish the CLI command.");
    EXPECT_EQ(versionsSnapshot(), before);
}

TEST_F(VersionRemovalTest, AnEditorOfAnotherCopyDoesNotCount) {
    fs::create_directories(root / "copy");
    fs::copy(target("1.4.0"), root / "copy" / "1.4.0", fs::copy_options::recursive);
    // The copy has the same folder name and the same programs as the installed version. Only its
    // location differs, so the check for running programs must go by location.
    run(root / "copy" / "1.4.0", Program::Editor);
    EXPECT_EQ(removal(), kNoFailure);
    EXPECT_FALSE(fs::exists(target("1.4.0")));
}

TEST_F(VersionRemovalTest, RefusalsLeaveTheVersionAsItWas) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string version;
        std::string message;
    };
    const fs::path copied = root / "other" / "versions" / "1.4.0";
    // Nothing is undone between these cases, so the one that adds notes.txt has to be last; before
    // it, the file would stay in the way of the others.
    const Case cases[] = {
        {"invalid version", [] {}, "1.4.0.1", "Invalid Korvel version"},
        {"missing version", [] {}, "1.4.1", "Missing folder: " + target("1.4.1").string()},
        {"user file", [&] { writeText(target("1.4.0") / "notes.txt", "mine"); }, "1.4.0",
         "Unrecognized file: notes.txt. Move it out of the installation first."},
    };
    for (const Case& test : cases) {
        test.prepare();
        const korvel::testing::FolderSnapshot before = versionsSnapshot();
        EXPECT_EQ(removal(test.version), test.message) << test.name;
        EXPECT_EQ(versionsSnapshot(), before) << test.name;
    }
    fs::create_directories(copied.parent_path());
    // The copy takes the managed record along, so that record alone does not make a folder
    // managed. It also contains notes.txt, but the refusal is about the installation, so that
    // question is settled before the files are examined.
    fs::copy(target("1.4.0"), copied, fs::copy_options::recursive);
    EXPECT_EQ(failureOf([&] { uninstallVersion("1.4.0", copied.parent_path()); }),
              "This installation is not managed by Korvel Hub");
    EXPECT_TRUE(fs::exists(copied / "KorvelEditor"));
}

TEST_F(VersionRemovalTest, ASecondChangeIsRefusedAtOnce) {
    // Held until the test ends, so the removal cannot succeed by waiting; it has to be refused
    // while the lock is taken.
    const LockFile held = lockVersions(versions());
    EXPECT_EQ(removal(), "Korvel versions are busy or the folder is not writable");
    EXPECT_TRUE(fs::exists(target("1.4.0") / "KorvelEditor"));
}

}  // namespace
}  // namespace hub
