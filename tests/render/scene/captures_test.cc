// Capture views of a full-scene frame on lavapipe, plain and under the validation layer: each
// view's image holds only the draws routed to it, seen from its own camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "render/scene/procedural_mesh.h"
#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/scene/scene.h"
#include "render/scene/state.h"
#include "tests/render/support/full_scene.h"
#include "tests/render/support/shifted_joint.h"
#include "tests/support/failure.h"

namespace korvel {
namespace {

using testing::sceneAssets;
using SceneCaptures = testing::FullSceneOnLavapipe;
constexpr uint32_t side = 32;

float halfToFloat(uint16_t h) {
    const int exponent = h >> 10 & 0x1f, mantissa = h & 0x3ff;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0) return sign * std::ldexp(float(mantissa), -24);
    return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
}

struct Rgba {
    float r, g, b, a;
};

// The colour image of capture view v after the last frame, row after row.
std::vector<Rgba> captureImage(Renderer& renderer, uint32_t v) {
    Renderer::Impl& impl = RendererAccess::impl(renderer);
    const CaptureTarget& target = impl.scene.captures.at(v);
    VeskBufferTextureLayout l{};
    EXPECT_EQ(veskGetBufferTextureLayout(impl.device, rgba16Float, 0, {target.size, target.size, 1}, 1, &l),
              VESK_SUCCESS);
    ensureBuffer(impl.device, impl.readback, l.totalSize, VESK_BUFFER_USAGE_COPY_DESTINATION, false,
                 impl.maxStorageRange);
    impl.beginCommands();
    const VeskTextureBarrier toCopy{target.images.colour.image,    0, 1, 0, 1, VESK_TEXTURE_STATE_SHADER_READ,
                                    VESK_TEXTURE_STATE_COPY_SOURCE};
    const VeskBarrierGroup group{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopy, 0, 0};
    const VeskBarrierDesc before{1, &group};
    EXPECT_EQ(veskCmdBeginCopyPass(impl.device, impl.cmd, &before), VESK_SUCCESS);
    EXPECT_EQ(
        veskCmdCopyTextureToBuffer(impl.device, impl.cmd, {target.images.colour.image, 0, 0, 0, 1, 0, 0, 0},
                                   {impl.readback.handle, 0, l.sliceSize, l.rowPitch}, {target.size, target.size, 1}),
        VESK_SUCCESS);
    EXPECT_EQ(veskCmdEndCopyPass(impl.device, impl.cmd, nullptr), VESK_SUCCESS);
    impl.submit(false, true);
    void* mapped = nullptr;
    EXPECT_EQ(veskMapBuffer(impl.device, impl.readback.handle, &mapped), VESK_SUCCESS);
    std::vector<Rgba> pixels;
    for (uint32_t y = 0; y < target.size; ++y)
        for (uint32_t x = 0; x < target.size; ++x) {
            uint16_t h[4];
            std::memcpy(h, static_cast<const unsigned char*>(mapped) + y * l.rowPitch + x * 8, sizeof h);
            pixels.push_back({halfToFloat(h[0]), halfToFloat(h[1]), halfToFloat(h[2]), halfToFloat(h[3])});
        }
    veskUnmapBuffer(impl.device, impl.readback.handle);
    return pixels;
}

// Cameras 6 units above the origin looking straight down with a 60-degree view: the unit box's
// top (1 unit up, 5 below the eye) spans +-0.5 / (5 tan 30) = +-0.173 of the view, pixels
// 13.2 to 18.8 of 32; its sides are hidden behind it. The grid (12 x 12) fills the view.
std::shared_ptr<const EffectProgram> lookingDown(std::size_t views, uint32_t size) {
    auto program = std::make_shared<EffectProgram>();
    program->name = "captures";
    for (std::size_t v = 0; v < views; ++v) {
        EffectWorldView w;
        w.view.eye = {0, 6, 0};
        w.view.forward = {0, -1, 0};
        w.view.up = {0, 0, -1};
        w.view.fovDegrees = 60;
        w.view.nearPlane = 0.1f;
        w.view.farPlane = 100;
        w.size = size;
        program->worldViews.push_back(w);
    }
    return program;
}

struct Scene {
    std::vector<DrawItem> draws;
    SceneSettings settings;

    Scene(uint32_t grid, uint32_t box) {
        DrawItem floor;
        floor.mesh = grid;
        floor.transform = composeTransform({0, 0, 0}, {}, {12, 1, 12});
        floor.tint = {0.55f, 0.55f, 0.55f, 1};
        DrawItem cube;
        cube.mesh = box;
        cube.transform = composeTransform({0, 0.5f, 0}, {}, {1, 1, 1});
        cube.tint = {0.8f, 0.3f, 0.2f, 1};
        draws = {floor, cube};
        settings.sunDirection = {-0.2f, 0.9f, 0.3f};
    }

    SceneFrame frame(std::shared_ptr<const EffectProgram> program) const {
        SceneFrame f{{}, {}, draws, settings, {}, {}, {}};
        f.effect.program = std::move(program);
        return f;
    }
};

const Rgba& at(const std::vector<Rgba>& image, uint32_t x, uint32_t y) { return image.at(y * side + x); }

TEST_P(SceneCaptures, EachViewHoldsTheDrawsRoutedToItSeenFromItsCamera) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    Scene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    // The grid goes to view 1, the box to view 4 (the slot's bit 2 rides in bit 31); view 0 gets nothing.
    scene.draws[0].captureViews = 1u << 1;
    scene.draws[1].captureViews = 1u << 4;
    drawSceneFrame(renderer, 40, 30, scene.frame(lookingDown(5, side)), nullptr, -1, {});

    const std::vector<Rgba> box = captureImage(renderer, 4);
    ASSERT_EQ(box.size(), std::size_t{side} * side);
    // Covered: the box's red top, from pixel 14 to 18 across and down.
    for (const auto& [x, y] : {std::pair{16u, 16u}, {14u, 16u}, {18u, 14u}, {14u, 18u}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        EXPECT_EQ(at(box, x, y).a, 1.0f);
        EXPECT_GT(at(box, x, y).r, 1.5f * at(box, x, y).g);
    }
    // Uncovered: outside 13.2..18.8, and the corners, are left cleared.
    for (const auto& [x, y] : {std::pair{12u, 16u}, {19u, 16u}, {16u, 12u}, {16u, 19u}, {0u, 0u}, {31u, 31u}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        EXPECT_EQ(at(box, x, y).a, 0.0f);
    }

    // View 1 sees the grid everywhere and no box in its middle.
    const std::vector<Rgba> ground = captureImage(renderer, 1);
    for (const auto& [x, y] : {std::pair{16u, 16u}, {0u, 0u}, {31u, 16u}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        EXPECT_EQ(at(ground, x, y).a, 1.0f);
        EXPECT_LT(at(ground, x, y).r, 1.2f * at(ground, x, y).g);
        EXPECT_GT(at(ground, x, y).r, 0.0f);
    }
    for (const Rgba& p : captureImage(renderer, 0)) ASSERT_EQ(p.a, 0.0f);
}

TEST_P(SceneCaptures, CapturesLargerThanTheDeviceAllowsAreRefusedAndTheNextFrameDraws) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    Scene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    scene.draws[1].captureViews = 1;
    const uint32_t largest = RendererAccess::impl(renderer).limits.maxImageDimension2D;
    EXPECT_EQ(testing::failureOfKind<std::length_error>(
                  [&] { drawSceneFrame(renderer, 40, 30, scene.frame(lookingDown(1, largest + 1)), nullptr, -1, {}); }),
              "Capture exceeds device dimensions");
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                  [&] { drawSceneFrame(renderer, 40, 30, scene.frame(lookingDown(9, side)), nullptr, -1, {}); }),
              "Too many world views");
    drawSceneFrame(renderer, 40, 30, scene.frame(lookingDown(1, side)), nullptr, -1, {});
    EXPECT_EQ(at(captureImage(renderer, 0), 16, 16).a, 1.0f);
    // A resize drops the capture targets; the next frame with views makes them again.
    drawSceneFrame(renderer, 20, 16, scene.frame(nullptr), nullptr, -1, {});
    EXPECT_TRUE(RendererAccess::impl(renderer).scene.captures.empty());
    drawSceneFrame(renderer, 20, 16, scene.frame(lookingDown(1, side)), nullptr, -1, {});
    EXPECT_EQ(at(captureImage(renderer, 0), 16, 16).a, 1.0f);
}

using testing::shifted;

TEST_P(SceneCaptures, SkinnedDrawsArePosedByTheirOwnPaletteInACaptureView) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    const Mesh box = unitBoxMesh();
    // Every vertex follows joint 1 fully.
    const std::vector<JointWeights> skin(box.vertices.size(), JointWeights{{0, 1, 0, 0}, {0, 1, 0, 0}});
    Scene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, box, skin));
    // Two skinned boxes in view 5: a red one moved to x -2..-1 (pixels 5.1 to 10.5 across) by the
    // palette packed first, a green one to x 1..2 (pixels 21.5 to 26.9) by the one packed at joint 2.
    const std::vector<Joint> left = {shifted(0), shifted(-1.5f)}, right = {shifted(0), shifted(1.5f)};
    scene.draws[1].palette = left;
    scene.draws[1].captureViews = 1u << 5;
    DrawItem green = scene.draws[1];
    green.palette = right;
    green.tint = {0.1f, 0.8f, 0.1f, 1};
    scene.draws.push_back(green);
    drawSceneFrame(renderer, 40, 30, scene.frame(lookingDown(6, side)), nullptr, -1, {});

    const std::vector<Rgba> image = captureImage(renderer, 5);
    EXPECT_EQ(at(image, 16, 16).a, 0.0f);
    EXPECT_EQ(at(image, 8, 16).a, 1.0f);
    EXPECT_GT(at(image, 8, 16).r, 1.5f * at(image, 8, 16).g);
    EXPECT_EQ(at(image, 24, 16).a, 1.0f);
    EXPECT_GT(at(image, 24, 16).g, 1.5f * at(image, 24, 16).r);
    EXPECT_EQ(at(image, 4, 16).a, 0.0f);
    EXPECT_EQ(at(image, 28, 16).a, 0.0f);
}

constexpr uint32_t shiftedCaptureVertex[] = {
#include "shifted_capture.vert.inc"
};

TEST_P(SceneCaptures, AnEffectsCaptureStageReplacesTheCaptureViewOfItsMaterialsOnly) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    Scene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    // The red box names the effect's material: its capture stage moves it to x 1..2 (pixels 21.5
    // to 26.9). A green box without the material stays at x -2..-1 (pixels 5.1 to 10.5).
    scene.draws[1].captureViews = 1;
    scene.draws[1].effectMaterial = 0;
    DrawItem green = scene.draws[1];
    green.effectMaterial = -1;
    green.transform = composeTransform({-1.5f, 0.5f, 0}, {}, {1, 1, 1});
    green.tint = {0.1f, 0.8f, 0.1f, 1};
    scene.draws.push_back(green);
    for (const uint32_t cull : {effectCullNone, effectCullBack}) {
        SCOPED_TRACE(cull);
        auto program = std::make_shared<EffectProgram>(*lookingDown(1, side));
        program->shaders = {
            {"projectVertexCaptureRigid", {std::begin(shiftedCaptureVertex), std::end(shiftedCaptureVertex)}}};
        program->cull = cull;
        drawSceneFrame(renderer, 40, 30, scene.frame(program), nullptr, -1, {});

        const std::vector<Rgba> image = captureImage(renderer, 0);
        EXPECT_EQ(at(image, 16, 16).a, 0.0f);
        EXPECT_EQ(at(image, 24, 16).a, 1.0f);
        EXPECT_GT(at(image, 24, 16).r, 1.5f * at(image, 24, 16).g);
        EXPECT_EQ(at(image, 8, 16).a, 1.0f);
        EXPECT_GT(at(image, 8, 16).g, 1.5f * at(image, 8, 16).r);
    }
}

TEST_P(SceneCaptures, ALightOutsideTheMainViewLightsWhatACaptureViewSees) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    Scene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    scene.draws[1].captureViews = 1;
    // The main camera looks away from the box; the light hangs a unit above the box's top.
    SceneFrame frame = scene.frame(lookingDown(1, side));
    frame.camera.eye = {0, 5, 20};
    frame.camera.target = {0, 5, 40};
    drawSceneFrame(renderer, 40, 30, frame, nullptr, -1, {});
    const Rgba dark = at(captureImage(renderer, 0), 16, 16);

    Light light;
    light.position = {0, 2, 0};
    light.radius = 5;
    light.colour = {1, 1, 1};
    light.power = 20;
    const std::vector<Light> lights = {light};
    frame.lights = lights;
    drawSceneFrame(renderer, 40, 30, frame, nullptr, -1, {});
    const Rgba lit = at(captureImage(renderer, 0), 16, 16);
    EXPECT_EQ(lit.a, 1.0f);
    EXPECT_GT(lit.g, dark.g + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(SceneCapture, SceneCaptures, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
