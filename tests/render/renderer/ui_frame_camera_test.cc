// A UI-only frame's constant block carries the default camera's matrices, as the scene shaders
// would read them, read back from the globals buffer after the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/renderer/globals.h"
#include "tests/render/support/full_scene.h"

namespace korvel {
namespace {

const std::filesystem::path assets = std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets";

// The lavapipe fixture of the scene tests, whose parameter turns the validation layer on.
using UiFrameCamera = testing::FullSceneOnLavapipe;

Globals globalsOf(Renderer& renderer) {
    Renderer::Impl& impl = RendererAccess::impl(renderer);
    void* mapped = nullptr;
    EXPECT_EQ(veskMapBuffer(impl.device, impl.globals.handle, &mapped), VESK_SUCCESS);
    Globals g{};
    std::memcpy(&g, mapped, sizeof g);
    veskUnmapBuffer(impl.device, impl.globals.handle);
    return g;
}

Vec4 apply(const float* m, Vec4 p) {
    Mat4 matrix;
    std::memcpy(matrix.m.data(), m, sizeof matrix.m);
    return transform(matrix, p);
}

// The default camera: eye (7, 5, 12) looking at (0, 1, 0), so the target lies sqrt(209) ahead
// along (-7, -4, -12) / sqrt(209); right is (12, 0, -7) / sqrt(193) and the 45-degree view's
// edges lie tan(pi / 8) x depth off the axis. The scene is 1 x 1 in a UI-only frame: aspect 1.
struct Probe {
    Vec3 at;
    float x, y, depth;
};

TEST_P(UiFrameCamera, TheConstantBlockHoldsTheDefaultCamerasMatrices) {
    Renderer renderer(nullptr, assets, GetParam(), 1);
    renderer.frame(64, 48, nullptr, -1, {});
    const Globals g = globalsOf(renderer);

    const float distance = std::sqrt(209.0f), halfView = 0.41421356f * distance;
    const Vec3 forward{-7 / distance, -4 / distance, -12 / distance};
    const Vec3 right{12 / std::sqrt(193.0f), 0, -7 / std::sqrt(193.0f)};
    const Vec3 up = cross(right, forward);
    const Vec3 eye{7, 5, 12}, target{0, 1, 0};
    const Probe probes[] = {
        {target, 0, 0, 0.9946936f},  // far * (d - near) / (d * (far - near))
        {target + right * halfView, 1, 0, 0.9946936f},
        {target + up * halfView, 0, -1, 0.9946936f},  // up is the top of the picture
        {eye + forward * 0.08f, 0, 0, 0},
        {eye + forward * 350.0f, 0, 0, 1},
    };
    for (const Probe& p : probes) {
        const Vec4 clip = apply(g.vp, {p.at.x, p.at.y, p.at.z, 1});
        EXPECT_NEAR(clip.x / clip.w, p.x, 1e-4f);
        EXPECT_NEAR(clip.y / clip.w, p.y, 1e-4f);
        EXPECT_NEAR(clip.z / clip.w, p.depth, 1e-4f);
    }
    EXPECT_NEAR(apply(g.vp, {0, 1, 0, 1}).w, distance, 1e-4f);

    // invVP takes the picture's centre at the target's depth back to the target.
    const Vec4 back = apply(g.invVP, {0, 0, 0.9946936f, 1});
    EXPECT_NEAR(back.x / back.w, 0, 1e-3f);
    EXPECT_NEAR(back.y / back.w, 1, 1e-3f);
    EXPECT_NEAR(back.z / back.w, 0, 1e-3f);

    // The default sun looks at the shadow centre (the origin) from 30 units away, over 0.1 to 60.
    const Vec4 centre = apply(g.sunVP, {0, 0, 0, 1});
    EXPECT_NEAR(centre.x, 0, 1e-3f);
    EXPECT_NEAR(centre.y, 0, 1e-3f);
    EXPECT_NEAR(centre.z, 29.9f / 59.9f, 1e-4f);
    EXPECT_EQ(centre.w, 1);

    const float eyeTime[4] = {7, 5, 12, 0}, projection[4] = {0.08f, 350, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.eyeTime[i], eyeTime[i]) << i;
        EXPECT_EQ(g.projection[i], projection[i]) << i;
    }
    // The UI still reads its viewport.
    EXPECT_EQ(g.viewport[0], 1.0f / 64);
    EXPECT_EQ(g.viewport[1], 1.0f / 48);
}

INSTANTIATE_TEST_SUITE_P(UiFrame, UiFrameCamera, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
