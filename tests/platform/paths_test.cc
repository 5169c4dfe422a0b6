#include "platform/paths.h"

#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

class PathsTest : public korvel::testing::TempHome {};

TEST_F(PathsTest, DataHomeIsAbsoluteXdgElseUnderHome) {
    EXPECT_EQ(dataHome(), root / "data");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(dataHome(), root / "home" / ".local" / "share");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "", 1);
    EXPECT_EQ(dataHome(), std::nullopt);
}

TEST_F(PathsTest, ExecutablePathIsThisTestProgram) {
    const std::optional<fs::path> self = executablePath();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->filename(), "platform_tests");
}

}  // namespace
}  // namespace korvel::platform
