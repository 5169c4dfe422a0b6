// The UI scene drawn by the ui_scene program through the real renderer on lavapipe, plain and
// under the validation layer and on a window, against the committed picture and the scene's exact pixel facts.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/image/image.h"
#include "tests/render/support/ui_scene_facts.h"
#include "tests/render/support/xvfb_display.h"
#include "tests/render/ui/test_fonts.h"
#include "tests/support/child_process.h"
#include "tests/support/lavapipe.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace korvel {
namespace {

// The program's exit status, or -1 when it did not exit normally.
int run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void useLavapipe() {
    const std::string driver = testing::lavapipeDriverFile();
    ASSERT_FALSE(driver.empty()) << "lavapipe is not installed; ./test.sh installs it";
    ::setenv("VK_ICD_FILENAMES", driver.c_str(), 1);
    ::unsetenv("VK_LAYER_PATH");
}

// Runs ui_scene with the extra options and reads the screenshot it wrote into folder.
Image drawnByTheProgram(const std::filesystem::path& folder, const std::vector<std::string>& options) {
    const auto shot = folder / "scene.png";
    std::vector<std::string> arguments = {testing::toolPath("ui_scene").string(), testing::dejaVuSans().string(),
                                          (std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets").string(),
                                          shot.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    EXPECT_EQ(run(arguments), 0);
    return loadImage(shot);
}

// Parameter: whether the program draws under the validation layer, which fails its waits.
class UiSceneOnLavapipe : public testing::TempHome, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        useLavapipe();
    }

    Image draw() {
        return drawnByTheProgram(root,
                                 GetParam() ? std::vector<std::string>{"--validate"} : std::vector<std::string>{});
    }
};

TEST_P(UiSceneOnLavapipe, SolidAreasClipEdgesAndBlendsHaveTheirExactColours) { testing::expectUiSceneFacts(draw()); }

TEST_P(UiSceneOnLavapipe, MatchesTheCommittedPicture) { testing::expectUiSceneMatchesGolden(draw()); }

INSTANTIATE_TEST_SUITE_P(UiScene, UiSceneOnLavapipe, ::testing::Bool(), testing::validationName);

class UiSceneOnAWindow : public testing::XvfbDisplay {
protected:
    void SetUp() override {
        XvfbDisplay::SetUp();
        useLavapipe();
    }
};

TEST_F(UiSceneOnAWindow, TheSwapchainScreenshotMatchesTheCommittedPicture) {
    const Image picture = drawnByTheProgram(root, {"--window", "--validate"});
    testing::expectUiSceneFacts(picture);
    testing::expectUiSceneMatchesGolden(picture);
}

}  // namespace
}  // namespace korvel
