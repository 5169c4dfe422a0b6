#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

class PathsTest : public korvel::testing::TempHome {};

TEST_F(PathsTest, DataHomeIsAbsoluteXdgElseUnderHome) {
    EXPECT_EQ(dataHome(), root / "data");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative value is passed over, not resolved against the current folder.
    EXPECT_EQ(dataHome(), root / "home" / ".local" / "share");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "", 1);
    // An empty HOME counts as no home, not as a path relative to nothing.
    EXPECT_EQ(dataHome(), std::nullopt);
}

TEST_F(PathsTest, ExecutablePathIsThisTestProgram) {
    const std::optional<fs::path> self = executablePath();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->filename(), "platform_tests");
}

// Without XDG_RUNTIME_DIR, the login manager's runtime folder is used only when it is exactly what
// that manager makes; anything else falls back rather than putting locks where others can reach.
TEST_F(PathsTest, LoginRuntimeFolderIsUsedOnlyWhenPrivateAndOurs) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path loginRoot = root / "run-user";
    const fs::path login = loginRoot / std::to_string(::getuid());
    const fs::path fallback = fs::path("/tmp") / ("korvel-" + std::to_string(::getuid()));
    // Sets the mode in a second step because the umask would trim one given at creation.
    const auto makeFolder = [&](fs::perms mode) {
        fs::create_directory(login);
        fs::permissions(login, mode);
        return true;
    };
    struct Case {
        const char* what;
        std::function<bool()> prepare;  // false: this case cannot be made here
        bool chosen;
    };
    const Case cases[] = {
        {"private folder", [&] { return makeFolder(fs::perms(0700)); }, true},
        {"missing", [] { return true; }, false},
        {"readable by all", [&] { return makeFolder(fs::perms(0755)); }, false},
        {"open to the group", [&] { return makeFolder(fs::perms(0770)); }, false},
        {"another user's",
         [&] { return makeFolder(fs::perms(0700)) && ::chown(login.c_str(), ::getuid() + 1, gid_t(-1)) == 0; }, false},
        {"file",
         [&] {
             // The mode matches the accepted folder's, so the file type alone decides.
             writeText(login, "");
             fs::permissions(login, fs::perms(0700));
             return true;
         },
         false},
        {"link to a private folder",
         [&] {
             // The target would be accepted by itself; it is the link that rules it out.
             makeFolder(fs::perms(0700));
             fs::rename(login, root / "real");
             fs::create_directory_symlink(root / "real", login);
             return true;
         },
         false},
    };
    for (const Case& c : cases) {
        // Removing a link leaves its target, so the folder "real" is cleared separately.
        fs::remove_all(loginRoot);
        fs::remove_all(root / "real");
        fs::create_directory(loginRoot);
        // Giving a folder to another user takes privileges, so that case is skipped in an ordinary
        // run.
        if (!c.prepare()) {
            continue;
        }
        EXPECT_EQ(runtimeFolderUnder(loginRoot), c.chosen ? login / "korvel" : fallback) << c.what;
        // Choosing the folder must not create it.
        EXPECT_FALSE(fs::exists(login / "korvel")) << c.what;
    }
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    EXPECT_EQ(runtimeFolderUnder(loginRoot), root / "runtime" / "korvel");
}

}  // namespace
}  // namespace korvel::platform
