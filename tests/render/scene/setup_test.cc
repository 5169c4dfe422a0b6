// The full-scene renderer on lavapipe, plain and under the validation layer: construction with
// the scene shaders, their absence, pipeline reloads and UI frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/image/image.h"
#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/renderer/shader_file.h"
#include "render/ui/ui_mesh.h"
#include "tests/render/support/full_scene.h"
#include "tests/support/failure.h"
#include "tests/support/lavapipe.h"

namespace korvel {
namespace {

using testing::sceneAssets;

// Adds throwaway copies of the asset folder, made under the fixture's root, so a test can remove a
// shader without touching the built assets.
class SceneSetupOnLavapipe : public testing::FullSceneOnLavapipe {
protected:
    // A new copy of the scene assets without the named shader.
    std::filesystem::path assetsWithout(const std::string& name) {
        // The counter gives each call its own folder, so a shader removed for one case is still
        // present in the next.
        const auto folder = root / ("assets-" + std::to_string(copies++));
        std::filesystem::copy(sceneAssets, folder);
        // Removing a file that does not exist is no error here, so a misspelt name would leave the
        // copy complete.
        std::filesystem::remove(folder / (name + ".spv"));
        return folder;
    }

    int copies = 0;
};

// A red box over a half-transparent blue one, in pixels of a 12 x 10 frame.
UiMesh twoBoxes() {
    UiMesh mesh;
    // The same texture point for both corners, so a quad takes its colour from a single spot of
    // the texture.
    const UiTexel white{0.5f, 0.5f};
    // Position, then size: red covers pixels 1..6 both ways, blue 4..9 across and 4..7 down, and
    // they overlap in 4..6.
    mesh.quad(1, 1, 6, 6, {1, 0, 0, 1}, white, white);
    mesh.quad(4, 4, 6, 4, {0, 0, 1, 0.5f}, white, white);
    return mesh;
}

// Points at the four bytes of a pixel inside the image, which must outlive the pointer. There is
// no bounds check. At width 12, pixel (8, 6) starts at byte (6 x 12 + 8) x 4 = 320.
const unsigned char* pixel(const Image& image, int x, int y) {
    return image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
}

TEST_P(SceneSetupOnLavapipe, AFullSceneRendererIsMadeAndStillDrawsUiFrames) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    const Renderer::Impl& impl = RendererAccess::impl(renderer);
    EXPECT_NE(impl.outlineLayout, 0u);
    for (const VeskHandle pipeline : impl.scene.pipelines) EXPECT_NE(pipeline, 0u);
    EXPECT_NE(impl.scene.cluster, 0u);
    // The UI pipeline is the same handle as the entry in the scene's table, not a second pipeline.
    EXPECT_EQ(impl.uiPipeline, impl.scene.pipelines[pipelineUi]);
    EXPECT_NE(impl.scene.shadowMap.view, 0u);

    const UiMesh mesh = twoBoxes();
    const auto shot = root / "ui.png";
    renderer.frame(12, 10, &mesh, -1, shot);
    const Image picture = loadImage(shot);
    // Stops the test here on a wrong width, since the pixel offsets below are worked out from it.
    ASSERT_EQ(picture.width, 12);
    struct Expected {
        int x, y;
        std::vector<unsigned char> rgba;
    };
    // Colours are premultiplied by alpha. Blue at half alpha over nothing is (0, 0, 128, 128);
    // over red it leaves half the red and full alpha, (128, 0, 128, 255). The exact half is 127.5,
    // so the check allows a difference of 1.
    const std::vector<Expected> facts = {
        {0, 0, {0, 0, 0, 0}},     {2, 2, {255, 0, 0, 255}}, {5, 5, {128, 0, 128, 255}},
        {8, 6, {0, 0, 128, 128}}, {11, 9, {0, 0, 0, 0}},
    };
    for (const Expected& fact : facts) {
        const unsigned char* p = pixel(picture, fact.x, fact.y);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[c], fact.rgba[c], 1) << fact.x << "," << fact.y << " channel " << c;
    }
    // A UI frame makes the scene targets at 1 x 1 and writes every texture's set with them.
    EXPECT_TRUE(impl.scene.targetsExist);
    EXPECT_EQ(impl.quarterWidth, 1);
    // An all-white 2 x 2 texture, 16 bytes, which gets index 0. Drawing with it must match the
    // earlier picture drawn with -1, because white leaves the quad colours as they are.
    EXPECT_EQ(renderer.createTexture(Image{2, 2, std::vector<unsigned char>(16, 255)}, false), 0);
    renderer.frame(12, 10, &mesh, 0, shot);
    EXPECT_EQ(loadImage(shot).rgba, picture.rgba);
}

TEST_P(SceneSetupOnLavapipe, AMissingSceneShaderFailsConstruction) {
    for (const std::string name : {"clusterCS", "sunVS", "mainPS", "skinSunVS", "volumeCompositePS", "uiPS"}) {
        // Just one shader is missing from each copy, so the error has to name that very file.
        const auto folder = assetsWithout(name);
        EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { Renderer(nullptr, folder, GetParam(), 0); }),
                  "Bad or missing shader " + (folder / (name + ".spv")).string());
    }
    // The UI-only renderer needs none of them.
    EXPECT_NO_THROW(Renderer(nullptr, assetsWithout("mainPS"), GetParam(), 1));
}

// A reload must be all or nothing: when one shader cannot be read, the old handles stay and still
// draw.
TEST_P(SceneSetupOnLavapipe, AFailedReloadKeepsThePipelinesInUse) {
    const auto folder = root / "assets";
    std::filesystem::copy(sceneAssets, folder);
    Renderer renderer(nullptr, folder, GetParam(), 0);
    Renderer::Impl& impl = RendererAccess::impl(renderer);
    // Copies, not references, so the comparisons below see any change the reload makes.
    const auto before = impl.scene.pipelines;
    const VeskHandle cluster = impl.scene.cluster;
    std::filesystem::remove(folder / "outlinePS.spv");
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { impl.loadPipelines(); }),
              "Bad or missing shader " + (folder / "outlinePS.spv").string());
    EXPECT_EQ(impl.scene.pipelines, before);
    EXPECT_EQ(impl.scene.cluster, cluster);
    const UiMesh mesh = twoBoxes();
    // Equal handles alone would not show that the pipelines still exist, so a frame is drawn with
    // them.
    renderer.frame(12, 10, &mesh, -1, root / "after.png");
    EXPECT_EQ(loadImage(root / "after.png").width, 12);
    // A complete folder replaces the whole set.
    std::filesystem::copy_file(sceneAssets / "outlinePS.spv", folder / "outlinePS.spv");
    impl.loadPipelines();
    // True as soon as one handle differs; the picture comparison below shows that the new set
    // draws the same.
    EXPECT_NE(impl.scene.pipelines, before);
    renderer.frame(12, 10, &mesh, -1, root / "reloaded.png");
    EXPECT_EQ(loadImage(root / "reloaded.png").rgba, loadImage(root / "after.png").rgba);
}

// Needs no device, only the files the build has produced.
TEST(SceneShaders, TheBuildPutsThemBesideTheUiPairButNotAmongTheHubAssets) {
    const auto hubAssets = std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets";
    for (const char* name : {"clusterCS",
                             "captureVS",
                             "sunVS",
                             "mainVS",
                             "mainPS",
                             "screenVS",
                             "skyPS",
                             "brightPS",
                             "horizontalPS",
                             "verticalPS",
                             "postPS",
                             "skinSunVS",
                             "skinVS",
                             "maskPS",
                             "outlinePS",
                             "overviewPS",
                             "volumeVS",
                             "volumePS",
                             "volumeCompositePS",
                             "uiVS",
                             "uiPS"}) {
        SCOPED_TRACE(name);
        // A SPIR-V module opens with a header of five words, so a size above 5 means there is
        // something after it.
        EXPECT_GT(readShaderFile(sceneAssets / (std::string(name) + ".spv")).size(), 5u);
        const bool ui = std::string(name).starts_with("ui");
        // Checks both directions: the two UI shaders must be among the hub assets, and the other
        // listed ones must not.
        EXPECT_EQ(std::filesystem::exists(hubAssets / (std::string(name) + ".spv")), ui);
    }
}

// Runs each fixture test with the parameter false and true, which GetParam() hands to the
// renderer.
INSTANTIATE_TEST_SUITE_P(SceneSetup, SceneSetupOnLavapipe, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
