/*
 * Covers renameEngineFolder in three situations: a plain rename, a target that already exists, and
 * a folder that is busy. For the busy cases a helper program does the rename while the folder is a
 * mount point, and the tests read the resulting message from its output. They are skipped where
 * such a mount cannot be made.
 */
#include "runtimes/engine_rename.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/launch.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::names::Program;

class EngineRenameTest : public korvel::testing::TempHome {
protected:
    // The folder renamed while it is a mount point; none when this system cannot make one.
    std::optional<std::string> busyRename(const fs::path& from, const fs::path& to) {
        const korvel::ProcessOutput result =
            korvel::runCaptured({korvel::testing::toolPath("busy_rename"), root, {from.string(), to.string()}},
                                korvel::CaptureStream::Output, 65536, {}, 60000);
        // Exit code 3 is the helper's sign that it could not make the mount. With another code the
        // output is passed on and the caller judges its text.
        if (result.exitCode == 3) return std::nullopt;
        return result.output;
    }
};

TEST_F(EngineRenameTest, RenamesButNeverOverAnything) {
    fs::create_directories(root / "a" / "inner");
    fs::create_directories(root / "empty");
    renameEngineFolder(root / "a", root / "b");
    EXPECT_TRUE(fs::is_directory(root / "b" / "inner"));
    // An empty target is the telling case: POSIX rename replaces an empty directory, so a plain
    // call would succeed here.
    const std::string message = korvel::testing::failureOf([&] { renameEngineFolder(root / "b", root / "empty"); });
    // The error number is left open; only the text around it is compared.
    EXPECT_TRUE(message.starts_with("Cannot rename the engine folder (system error ")) << message;
    EXPECT_TRUE(message.ends_with("). Check folder access.")) << message;
    EXPECT_TRUE(fs::is_directory(root / "b" / "inner"));
}

TEST_F(EngineRenameTest, ABusyFolderIsRetriedForAboutASecond) {
    fs::create_directories(root / "versions" / "work");
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> output = busyRename(root / "versions" / "work", root / "versions" / "moved");
    if (!output) GTEST_SKIP() << "no private mount namespace here";
    // Only a lower bound is checked, so a slow machine cannot break the test, while a rename that
    // gives up at once does. The helper's own start-up counts towards the time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(945));
    EXPECT_TRUE(output->starts_with("Cannot rename the engine folder (system error ")) << *output;
    EXPECT_TRUE(fs::is_directory(root / "versions" / "work"));
}

TEST_F(EngineRenameTest, ABusyVersionFolderNamesItsRunningPrograms) {
    const fs::path folder = root / "versions" / "1.4.0";
    // The player sleeps for 60 s so that it is still running when the rename is tried.
    korvel::testing::makeEngineFolder(folder, {Program::Player},
                                      korvel::Json{{"KorvelPlayer", korvel::Json{{"sleepMs", 60000}}}});
    korvel::Job job = korvel::Job::create();
    const korvel::platform::Handle player = korvel::launchProcess({folder / "KorvelPlayer", folder, {}}, false, nullptr,
                                                                  korvel::CaptureStream::Output, {}, nullptr, &job);
    const std::optional<std::string> output = busyRename(folder, root / "versions" / ".korvel-recovery-1.4.0-x");
    if (!output) GTEST_SKIP() << "no private mount namespace here";
    // The version comes from the folder being renamed, not from the target. With a running program
    // in the folder this text takes the place of the system error seen for the folder named work.
    EXPECT_EQ(*output, "Korvel 1.4.0 is in use.\nQuit the game running in Korvel Player.\n");
}

}  // namespace
}  // namespace hub
