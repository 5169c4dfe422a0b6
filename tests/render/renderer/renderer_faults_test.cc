// The renderer's fault paths met through real Vulkan: a layer of ours (tools/fault_layer) bends
// chosen calls on their way down, so that the Khronos validation layer beneath reports real
// errors and warnings to the renderer's callback, and a window's surface offers only sRGB formats.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/image/image.h"
#include "render/renderer/renderer.h"
#include "render/ui/ui_mesh.h"
#include "render/window/window.h"
#include "tests/render/support/xvfb_display.h"
#include "tests/support/failure.h"
#include "tests/support/lavapipe.h"
#include "tests/support/temp_home.h"

namespace korvel {
namespace {

const std::filesystem::path assets = std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets";
constexpr const char* faultLayer = "VK_LAYER_KORVEL_test_faults";
constexpr const char* validationErrors = "Vulkan validation errors detected";

// lavapipe with the fault layer enabled above any layer the renderer enables; no fault yet.
void useFaultLayer(const std::string& instanceLayers = faultLayer) {
    const std::string driver = testing::lavapipeDriverFile();
    ASSERT_FALSE(driver.empty()) << "lavapipe is not installed; ./test.sh installs it";
    ::setenv("VK_ICD_FILENAMES", driver.c_str(), 1);
    ::unsetenv("VK_LAYER_PATH");
    ::setenv("VK_ADD_LAYER_PATH", KORVEL_TOOLS_DIR "/layers", 1);
    ::setenv("VK_INSTANCE_LAYERS", instanceLayers.c_str(), 1);
    ::unsetenv("KORVEL_TEST_FAULTS");
}

void leaveFaultLayer() {
    ::unsetenv("VK_ADD_LAYER_PATH");
    ::unsetenv("VK_INSTANCE_LAYERS");
    ::unsetenv("KORVEL_TEST_FAULTS");
}

void bend(const char* faults) { ::setenv("KORVEL_TEST_FAULTS", faults, 1); }

class RendererFaults : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        useFaultLayer();
    }
    void TearDown() override {
        leaveFaultLayer();
        TempHome::TearDown();
    }
};

// A white box over the left half of an 8 x 8 frame.
UiMesh halfBox() {
    UiMesh mesh;
    mesh.quad(0, 0, 4, 8, {1, 1, 1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f});
    return mesh;
}

// The operation after a frame that made a validation error, and how it meets the GPU.
struct NextWait {
    const char* name;
    std::function<void(Renderer&, int32_t atlas, const std::filesystem::path& root)> run;
};

const Image smallImage{2, 2, std::vector<unsigned char>(16, 90)};
const AtlasRect oneTexel{0, 0, 1, 1};

const std::vector<NextWait> nextWaits = {
    {"the next frame", [](Renderer& r, int32_t atlas, auto&) { r.frame(8, 8, nullptr, atlas, {}); }},
    {"a frame of a new size", [](Renderer& r, int32_t atlas, auto&) { r.frame(9, 8, nullptr, atlas, {}); }},
    {"a screenshot frame",
     [](Renderer& r, int32_t atlas, auto& root) { r.frame(8, 8, nullptr, atlas, root / "n.png"); }},
    {"a new texture", [](Renderer& r, int32_t, auto&) { r.createTexture(smallImage, false); }},
    {"a texture update",
     [](Renderer& r, int32_t atlas, auto&) { r.updateTexture(atlas, smallImage, false, &oneTexel, 1); }},
};

TEST_F(RendererFaults, AValidationErrorFailsTheNextWaitAndNotTheCallThatMadeIt) {
    const UiMesh mesh = halfBox();
    for (const NextWait& next : nextWaits) {
        leaveFaultLayer();
        useFaultLayer();
        Renderer renderer(nullptr, assets, true, 1);
        const int32_t atlas = renderer.createTexture(smallImage, false);
        renderer.frame(8, 8, &mesh, atlas, {});
        bend("bad-viewport");
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(renderer.frame(8, 8, &mesh, atlas, {})) << next.name;
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("[Vulkan error] "), std::string::npos) << printed;
        EXPECT_NE(printed.find("minDepth"), std::string::npos) << printed;
        bend("");
        EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { next.run(renderer, atlas, root); }),
                  validationErrors)
            << next.name;
        // The count is never cleared: every later wait fails too.
        EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { renderer.frame(8, 8, &mesh, atlas, {}); }),
                  validationErrors)
            << next.name;
    }
}

TEST_F(RendererFaults, AScreenshotFrameWithAValidationErrorFailsAtItsOwnEndWithoutWritingTheFile) {
    Renderer renderer(nullptr, assets, true, 1);
    const UiMesh mesh = halfBox();
    bend("bad-viewport");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { renderer.frame(8, 8, &mesh, -1, root / "shot.png"); }),
              validationErrors);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("[Vulkan error] "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "shot.png"));
}

TEST_F(RendererFaults, WithoutValidationTheRendererNeitherCountsNorPrintsWhatTheLayerFinds) {
    // The Khronos layer is there, beneath the fault layer, but the renderer did not ask for it.
    leaveFaultLayer();
    useFaultLayer(std::string(faultLayer) + ":VK_LAYER_KHRONOS_validation");
    Renderer renderer(nullptr, assets, false, 1);
    const UiMesh mesh = halfBox();
    bend("bad-viewport");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) renderer.frame(8, 8, &mesh, -1, {});
    const int32_t atlas = renderer.createTexture(smallImage, false);
    renderer.updateTexture(atlas, smallImage, false, &oneTexel, 1);
    renderer.frame(8, 8, &mesh, -1, root / "shot.png");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string layerOutput = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("[Vulkan"), std::string::npos) << printed;
    // The layer found the fault and, with no callback of the renderer's, reported it itself.
    EXPECT_NE(layerOutput.find("minDepth"), std::string::npos) << layerOutput;
    const Image picture = loadImage(root / "shot.png");
    EXPECT_EQ(picture.rgba[0], 255);
    EXPECT_EQ(picture.rgba[(7 * 8 + 7) * 4 + 3], 0);
}

TEST_F(RendererFaults, ValidationWarningsAreOnlyPrinted) {
    bend("unused-attribute");
    ::testing::internal::CaptureStderr();
    std::string printed;
    {
        Renderer renderer(nullptr, assets, true, 1);
        const UiMesh mesh = halfBox();
        renderer.frame(8, 8, &mesh, -1, {});
        renderer.frame(8, 8, &mesh, -1, root / "shot.png");
        printed = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(printed.find("[Vulkan warning] "), std::string::npos) << printed;
    EXPECT_NE(printed.find("location 15"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("[Vulkan error]"), std::string::npos) << printed;
    const Image picture = loadImage(root / "shot.png");
    EXPECT_EQ(picture.rgba[0], 255);
    EXPECT_EQ(picture.rgba[(7 * 8 + 7) * 4 + 3], 0);
}

// Parameter: whether the renderer runs under the validation layer.
class RendererFaultsOnAWindow : public testing::XvfbDisplay, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        XvfbDisplay::SetUp();
        useFaultLayer();
    }
    void TearDown() override {
        leaveFaultLayer();
        XvfbDisplay::TearDown();
    }
};

TEST_P(RendererFaultsOnAWindow, ASurfaceOfferingOnlySrgbFormatsIsRefused) {
    Window window(64, 48, "Renderer", false);
    const NativeWindow native = window.nativeHandle();
    // The same window with its real formats is accepted.
    EXPECT_NO_THROW(Renderer(&native, assets, GetParam(), 1));
    bend("srgb-surface");
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { Renderer(&native, assets, GetParam(), 1); }),
              "Need a linear RGBA8 or BGRA8 swapchain");
}

INSTANTIATE_TEST_SUITE_P(Renderer, RendererFaultsOnAWindow, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
