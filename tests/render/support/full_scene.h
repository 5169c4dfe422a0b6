// A fixture for full-scene renderer tests on lavapipe: the scene-assets folder of the build,
// and a parameter saying whether the renderer runs under the validation layer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/lavapipe.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

inline const std::filesystem::path sceneAssets = std::filesystem::path(KORVEL_PROGRAMS_DIR) / "scene-assets";

class FullSceneOnLavapipe : public TempHome, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        const std::string driver = lavapipeDriverFile();
        ASSERT_FALSE(driver.empty()) << "lavapipe is not installed; ./test.sh installs it";
        ::setenv("VK_ICD_FILENAMES", driver.c_str(), 1);
        ::unsetenv("VK_LAYER_PATH");
    }
};

}  // namespace korvel::testing
