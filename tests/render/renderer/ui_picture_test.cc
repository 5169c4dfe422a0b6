// One small scene through the whole 2D stack into a UI mesh, drawn by the reference
// rasteriser and compared with the committed picture and with exact facts of solid areas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/image/image.h"
#include "tests/render/support/reference_raster.h"
#include "tests/render/support/ui_scene.h"
#include "tests/render/support/ui_scene_facts.h"
#include "tests/render/ui/test_fonts.h"
#include "tests/support/png_image.h"

namespace korvel {
namespace {

Image drawScene() {
    UiContext context(testing::uiSceneFonts(testing::dejaVuSans()));
    const UiMesh& mesh = testing::buildUiScene(context);
    testing::ReferenceRaster raster(testing::kUiSceneWidth, testing::kUiSceneHeight);
    raster.draw(mesh, context.atlasImage());
    return raster.image();
}

TEST(UiPictureTest, SolidAreasClipEdgesAndBlendsHaveTheirExactColours) { testing::expectUiSceneFacts(drawScene()); }

TEST(UiPictureTest, MatchesTheCommittedPicture) {
    const Image picture = drawScene();
    if (std::getenv("KORVEL_WRITE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(testing::uiSceneGolden().parent_path());
        std::ofstream(testing::uiSceneGolden(), std::ios::binary)
            << testing::pngOf(picture.rgba, testing::kUiSceneWidth, testing::kUiSceneHeight);
    }
    testing::expectUiSceneMatchesGolden(picture);
}

}  // namespace
}  // namespace korvel
