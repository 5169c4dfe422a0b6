/*
 * Checks how collider volumes become instances of a unit box, and when the pass that draws them
 * runs. Volumes go through volumeInstances one at a time with the view projection of the shared
 * test camera, and the results are compared with matrices, bounds and counts worked out by hand. A
 * volume outside the frustum yields no instance, so the matrix and bounds cases sit near the
 * origin, where the camera looks. The tests share constants and helpers but no changing state, so
 * they can run in any order.
 */
#include "render/scene/volumes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/scene/procedural_mesh.h"
#include "render/scene/camera.h"
#include "tests/render/scene/towards_origin.h"

namespace korvel {
namespace {

// Sine and cosine of 45 degrees, the half angle of a quarter turn: x goes to y, and y to minus x.
const Quat quarterAboutZ{0, 0, 0.7071068f, 0.7071068f};

Mat4 viewProjection() { return cameraMatrices(towardsOrigin(), 1, SceneSettings{}).vp; }

ColliderVolume volume(uint32_t kind, Vec3 size, Quat rotation, Vec3 centre) {
    return {{kind, size, rotation}, centre, {0.1f, 0.2f, 0.3f, 0.4f}};
}

TEST(SceneVolumesTest, EachVolumeBecomesTheUnitBoxScaledTurnedAndMovedToItsBounds) {
    struct Case {
        const char* what;
        ColliderVolume v;
        float columns[16];
    };
    // Matrices are listed column by column, translation last. The scale is twice the half extent,
    // so the turned box's half height 2 becomes a column of length 4 pointing along minus x. The
    // sphere expects no turn despite its rotation.
    const Case cases[] = {
        {"box", volume(0, {1, 2, 3}, {}, {1, 2, 3}), {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 6, 0, 1, 2, 3, 1}},
        {"turned box",
         volume(0, {1, 2, 3}, quarterAboutZ, {0, 0, 0}),
         {0, 2, 0, 0, -4, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 1}},
        {"capsule",
         volume(2, {0.5f, 2, 0}, quarterAboutZ, {0, 1, 0}),
         {0, 1, 0, 0, -4, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}},
        {"sphere",
         volume(1, {0.5f, 0.5f, 0.5f}, quarterAboutZ, {0, 0, 1}),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<Instance> out = volumeInstances({&c.v, 1}, viewProjection());
        ASSERT_EQ(out.size(), 1u) << c.what;
        float columns[16];
        // Relies on Instance starting with its four matrix columns as 16 packed floats.
        std::memcpy(columns, &out[0], sizeof columns);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(columns[i], c.columns[i], 1e-5f) << c.what << " " << i;
        EXPECT_EQ(out[0].tint.y, 0.2f);
        EXPECT_EQ(out[0].params.x, c.v.shape.size.x);
        EXPECT_EQ(out[0].params.y, c.v.shape.size.y);
        EXPECT_EQ(out[0].params.w, float(c.v.shape.kind));
    }
}

TEST(SceneVolumesTest, TheUnitBoxCornersLandOnTheShapeBounds) {
    const Mesh box = unitBoxMesh();
    const ColliderVolume v = volume(0, {1, 2, 3}, {}, {1, 2, 3});
    const Instance in = volumeInstances({&v, 1}, viewProjection()).at(0);
    float lowest[3] = {1e9f, 1e9f, 1e9f}, highest[3] = {-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& vertex : box.vertices) {
        const float p[3] = {
            in.c0.x * vertex.position.x + in.c1.x * vertex.position.y + in.c2.x * vertex.position.z + in.c3.x,
            in.c0.y * vertex.position.x + in.c1.y * vertex.position.y + in.c2.y * vertex.position.z + in.c3.y,
            in.c0.z * vertex.position.x + in.c1.z * vertex.position.y + in.c2.z * vertex.position.z + in.c3.z};
        for (int i = 0; i < 3; ++i) {
            lowest[i] = std::min(lowest[i], p[i]);
            highest[i] = std::max(highest[i], p[i]);
        }
    }
    const float low[3] = {0, 0, 0}, high[3] = {2, 4, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lowest[i], low[i], 1e-5f) << i;
        EXPECT_NEAR(highest[i], high[i], 1e-5f) << i;
    }
}

TEST(SceneVolumesTest, OnlyVolumesWhoseBoundsReachIntoTheFrustumAreDrawn) {
    struct Case {
        const char* what;
        ColliderVolume v;
        bool drawn;
    };
    // At z = 0 the frustum ends at x = 10. Centred at 12, a half width of 0.5 starts at 11.5 and
    // misses; turned, the half length 2.5 starts at 9.5 and reaches in.
    const Case cases[] = {
        {"far away", volume(0, {1, 1, 1}, {}, {1000, 0, 0}), false},
        {"beside the side", volume(0, {0.5f, 2.5f, 0.5f}, {}, {12, 0, 0}), false},
        {"turned to reach in", volume(0, {0.5f, 2.5f, 0.5f}, quarterAboutZ, {12, 0, 0}), true},
        {"capsule lying into view", volume(2, {0.5f, 2.5f, 0}, quarterAboutZ, {12, 0, 0}), true},
        {"capsule standing beside", volume(2, {0.5f, 2.5f, 0}, {}, {12, 0, 0}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volumeInstances({&c.v, 1}, viewProjection()).size(), c.drawn ? 1u : 0u) << c.what;
}

TEST(SceneVolumesTest, TheVolumePassRunsForVolumesInViewOrWhenAskedFor) {
    SceneSettings quiet, asked;
    quiet.flags = 0;
    asked.flags = sceneShowVolumes;
    EXPECT_FALSE(volumePassOn(0, quiet));
    EXPECT_TRUE(volumePassOn(1, quiet));
    EXPECT_TRUE(volumePassOn(0, asked));
}

}  // namespace
}  // namespace korvel
