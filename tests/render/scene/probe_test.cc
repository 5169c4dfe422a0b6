// The depth probe: a rectangle of a scene frame's depth, clipped to the scene, read at the next
// scene frame on lavapipe (plain and under the validation layer) against the known geometry.
#include <gtest/gtest.h>

#include <vector>

#include "render/scene/procedural_mesh.h"
#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/scene/scene.h"
#include "render/scene/probe_rect.h"
#include "tests/render/support/full_scene.h"

namespace korvel {
namespace {

struct ClipCase {
    PixelRect rect;
    PixelRect clipped;
};

TEST(DepthProbeRect, IsCutToTheScene) {
    // A 40 x 30 scene.
    const ClipCase cases[] = {
        {{18, 13, 4, 4}, {18, 13, 4, 4}},
        {{38, 28, 5, 5}, {38, 28, 2, 2}},
        {{-3, -2, 5, 4}, {0, 0, 2, 2}},
        {{40, 0, 3, 3}, {0, 0, 0, 0}},
        {{0, 30, 3, 3}, {0, 0, 0, 0}},
        {{5, 5, 0, 7}, {0, 0, 0, 0}},
        {{-10, 3, 10, 1}, {0, 0, 0, 0}},
        {{2147483647, 1, 4294967295u, 1}, {0, 0, 0, 0}},
        {{-2147483647 - 1, 0, 4294967295u, 30}, {0, 0, 40, 30}},
    };
    for (const ClipCase& c : cases) {
        const PixelRect r = clippedRect(c.rect, 40, 30);
        EXPECT_EQ(r.x, c.clipped.x) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(r.y, c.clipped.y) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(r.width, c.clipped.width) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(r.height, c.clipped.height) << c.rect.x << "," << c.rect.y;
    }
}

using DepthProbeOnLavapipe = testing::FullSceneOnLavapipe;
constexpr int width = 40, height = 30;

// A camera 5 units in front of the unit box's centre, looking at it with a 45-degree view: the
// box's front face is a plane 4.5 units ahead, depth far (d - near) / (d (far - near)) =
// 100 x 4.4 / (4.5 x 99.9) = 0.978756; moved 2 units back, 6.5 ahead: 0.985601. The face covers
// the middle pixels 18..21 x 13..16 at both distances; the corners see the sky at depth 1.
SceneFrame boxAt(const std::vector<DrawItem>& draws, PixelRect probe) {
    SceneFrame f;
    f.camera = {{0, 0.5f, 5}, {0, 0.5f, 0}, {0, 1, 0}, 3.1415927f / 4, 0.1f, 100, 0};
    f.draws = draws;
    f.depthProbe = probe;
    return f;
}

TEST_P(DepthProbeOnLavapipe, TheRequestedDepthsOfAFrameAreReadAtTheNextOne) {
    Renderer renderer(nullptr, testing::sceneAssets, GetParam(), 0);
    DrawItem box;
    box.mesh = registerSceneMesh(renderer, unitBoxMesh());
    box.transform = composeTransform({0, 0.5f, 0}, {}, {1, 1, 1});
    std::vector<DrawItem> draws{box};
    const std::vector<float>& probe = RendererAccess::impl(renderer).scene.probe;

    drawSceneFrame(renderer, width, height, boxAt(draws, {18, 13, 4, 4}), nullptr, -1, {});
    EXPECT_TRUE(probe.empty());
    // The next frame, with the box moved back and no probe of its own, reads the first frame's.
    draws[0].transform = composeTransform({0, 0.5f, -2}, {}, {1, 1, 1});
    drawSceneFrame(renderer, width, height, boxAt(draws, {}), nullptr, -1, {});
    ASSERT_EQ(probe.size(), 16u);
    for (const float depth : probe) EXPECT_NEAR(depth, 0.978756f, 1e-5f);
    // A probe reaching past the corner keeps the part inside: 2 x 2 of sky.
    drawSceneFrame(renderer, width, height, boxAt(draws, {38, 28, 5, 5}), nullptr, -1, {});
    EXPECT_EQ(probe.size(), 16u);
    drawSceneFrame(renderer, width, height, boxAt(draws, {17, 13, 6, 2}), nullptr, -1, {});
    EXPECT_EQ(probe, std::vector<float>(4, 1.0f));
    drawSceneFrame(renderer, width, height, boxAt(draws, {}), nullptr, -1, {});
    ASSERT_EQ(probe.size(), 12u);
    for (const float depth : probe) EXPECT_NEAR(depth, 0.985601f, 1e-5f);
    // A resize forgets a pending probe of the old size; the values read before stay.
    drawSceneFrame(renderer, width, height, boxAt(draws, {0, 0, 3, 3}), nullptr, -1, {});
    drawSceneFrame(renderer, 20, 16, boxAt(draws, {}), nullptr, -1, {});
    EXPECT_EQ(probe.size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(DepthProbe, DepthProbeOnLavapipe, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
