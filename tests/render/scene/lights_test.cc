/*
 * Checks how scene lights are turned into GPU data, with expected values worked out by hand and no
 * renderer involved. Lights pass through prepareLights, which refuses non-finite ones, drops those
 * out of view, converts the rest to view coordinates and sorts them once there are enough. The
 * same call fills a LightGrid, from which the shader constants and the compute dispatch are
 * derived. Most tests call one of these steps directly on small hand-made cameras, lights and
 * grids, so a failure points at a single step.
 */
#include "render/scene/lights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "render/scene/camera.h"

namespace korvel {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// From the origin down -z: slopes 1 (times the aspect across), near 1, far 100.
Camera downZ(float orthoHeight = 0) {
    Camera c;
    c.eye = {0, 0, 0};
    c.target = {0, 0, -1};
    // A 90 degree field has tan 45 = 1 as its slope, so at depth 10 the view reaches exactly 10 up
    // and down. The expected values below build on this.
    c.fovY = kPi / 2;
    c.nearPlane = 1;
    c.farPlane = 100;
    c.orthoHeight = orthoHeight;
    return c;
}

Light pointAt(Vec3 p, float radius = 1, float power = 1) {
    Light l;
    l.position = p;
    l.radius = radius;
    l.colour = {1, 1, 1};
    l.power = power;
    return l;
}

// Runs the whole preparation but returns the lights alone; the 64 x 64 picture size serves the
// grid, which is discarded.
std::vector<GpuLight> prepared(std::vector<Light> lights, const Camera& camera, float aspect = 1) {
    const CameraMatrices m = cameraMatrices(camera, aspect, SceneSettings{});
    return prepareLights(lights, camera, m, 64, 64).lights;
}

TEST(SceneLightsTest, LightsWithoutRadiusOrPowerAreSkipped) {
    struct Case {
        float radius, power;
        bool kept;
    };
    const Case cases[] = {{1, 1, true}, {0, 1, false}, {-1, 1, false}, {1, 0, false}, {1, -2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(prepared({pointAt({0, 0, -10}, c.radius, c.power)}, downZ()).size(), c.kept ? 1u : 0u)
            << c.radius << " " << c.power;
}

TEST(SceneLightsTest, AnyNonFiniteValueRefusesTheLightEvenWhenItWouldBeSkipped) {
    // A Light begins with 13 floats: position 3, radius, colour 3, power, direction 3 and two cone
    // cosines. Copying them out and back lets one loop spoil each in turn, so a field added among
    // them needs this count changed.
    for (int i = 0; i < 13; ++i)
        for (float bad : {kNaN, kInf, -kInf}) {
            Light l = pointAt({0, 0, -10});
            float values[13];
            std::memcpy(values, &l, sizeof values);
            values[i] = bad;
            std::memcpy(&l, values, sizeof values);
            EXPECT_THROW(prepared({l}, downZ()), std::invalid_argument) << i;
        }
    // Radius 0 alone would drop the light silently. The throw shows that values are checked before
    // anything is skipped.
    Light skipped = pointAt({0, 0, -10}, 0);
    skipped.colour.x = kNaN;
    EXPECT_THROW(prepared({skipped}, downZ()), std::invalid_argument);
}

TEST(SceneLightsTest, APerspectiveViewKeepsTheLightsWhoseSphereReachesIntoTheFrustum) {
    struct Case {
        Vec3 p;
        float radius;
        bool kept;
    };
    // The side plane x = depth is tilted by 45 degrees, so the distance to it is the overshoot
    // divided by sqrt(2). For x 11.4 at depth 10 that is 1.4 / 1.414 = 0.99, inside radius 1; for
    // 11.42 it is 1.004, outside.
    const Case cases[] = {
        {{0, 0, 5}, 1, false},       // behind the eye
        {{0, 0, 0.5f}, 1, false},    // reaches depth 0.5 only, short of near 1
        {{0, 0, 0}, 1.5f, true},     // reaches past the near plane
        {{0, 0, -102}, 1, false},    // starts at depth 101, past far 100
        {{0, 0, -100.5f}, 1, true},  // starts at depth 99.5
        {{11.4f, 0, -10}, 1, true},  // 1.4 past the side x = depth, within 1 x sqrt(2) of the plane
        {{11.42f, 0, -10}, 1, false},  {{-11.4f, 0, -10}, 1, true}, {{0, 11.4f, -10}, 1, true},
        {{0, -11.42f, -10}, 1, false}, {{21.4f, 0, -20}, 1, true},  // the slope scales with depth
        {{21.42f, 0, -20}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prepared({pointAt(c.p, c.radius)}, downZ()).size(), c.kept ? 1u : 0u)
            << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(SceneLightsTest, AnOrthographicViewKeepsLightsWithinTheBoxWidenedByTheRadius) {
    // Height 4 and aspect 2: half extents 4 across and 2 up.
    struct Case {
        Vec3 p;
        bool kept;
    };
    // With radius 1 the limits are 4 + 1 = 5 across and 2 + 1 = 3 up, and touching them still
    // counts as in view. The light at depth 60 has the same limit as at depth 10, since the box
    // does not widen. The last one reaches depth 0.5, short of near 1.
    const Case cases[] = {{{5, 0, -10}, true},      {{5.1f, 0, -10}, false}, {{0, 3, -10}, true},
                          {{0, -3.1f, -10}, false}, {{5, 0, -60}, true},     {{0, 0, 0.5f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(prepared({pointAt(c.p)}, downZ(4), 2).size(), c.kept ? 1u : 0u) << c.p.x << " " << c.p.y;
}

TEST(SceneLightsTest, AGpuLightCarriesItsViewCoordinatesAndConeWidth) {
    Camera camera;
    camera.eye = {1, 1, 1};
    camera.target = {2, 1, 1};  // right is +z, forward +x
    const CameraMatrices m = cameraMatrices(camera, 1, SceneSettings{});
    struct Case {
        float outer, inner, invWidth;
    };
    // The last value is 1 / (inner - outer), so 0.8 and 0.9 give 10. Equal or swapped cosines
    // would divide by zero or turn negative and yield 1e6 instead, while an outer cosine of -1
    // gives 0.
    const Case cases[] = {{-1, 0.5f, 0}, {0.8f, 0.9f, 10}, {0.9f, 0.9f, 1e6f}, {0.9f, 0.8f, 1e6f}};
    for (const Case& c : cases) {
        Light l;
        l.position = {6, 3, 4};
        l.radius = 4;
        l.colour = {0.1f, 0.2f, 0.3f};
        l.power = 5;
        l.direction = {0, 0, -2};
        l.outerCos = c.outer;
        l.innerCos = c.inner;
        const GpuLight g = gpuLight(l, camera, m);
        EXPECT_EQ(g.positionRadius.w, 4);
        EXPECT_EQ(g.rgbPower.y, 0.2f);
        EXPECT_EQ(g.rgbPower.w, 5);
        EXPECT_EQ(g.directionOuter.z, -1);
        EXPECT_EQ(g.directionOuter.w, c.outer);
        // The light is (5, 2, 3) from the eye. With right along +z and forward along +x that makes
        // 3 right, 2 up and 5 deep.
        EXPECT_NEAR(g.centerInvWidth.x, 3, 1e-5f);
        EXPECT_NEAR(g.centerInvWidth.y, 2, 1e-5f);
        EXPECT_NEAR(g.centerInvWidth.z, 5, 1e-5f);
        EXPECT_NEAR(g.centerInvWidth.w, c.invWidth, c.invWidth * 1e-5f) << c.outer << " " << c.inner;
    }
}

TEST(SceneLightsTest, TheGridCountsWordsSummariesAndStrideFromTheLightCount) {
    // Mask words: (120 x 68 tiles + 64 slices) x stride.
    struct Case {
        uint32_t lights, words, summary, stride;
        uint64_t maskWords;
    };
    // A word holds 32 lights and a summary word covers 8 words; the stride is their sum. For 257
    // lights that is 9 words, 2 summaries and stride 11, so 8224 cells x 11 = 90464. The pairs 32
    // and 33, and 256 and 257, sit on either side of a rounding step.
    const Case cases[] = {{0, 0, 0, 0, 0},       {1, 1, 1, 2, 16448},    {32, 1, 1, 2, 16448},     {33, 2, 1, 3, 24672},
                          {256, 8, 1, 9, 74016}, {257, 9, 2, 11, 90464}, {1000, 32, 4, 36, 296064}};
    for (const Case& c : cases) {
        LightGrid g;
        countLightGrid(g, 1920, 1080, c.lights);
        EXPECT_EQ(g.lightCount, c.lights);
        EXPECT_EQ(g.wordsPerCell, c.words) << c.lights;
        EXPECT_EQ(g.summaryWords, c.summary) << c.lights;
        EXPECT_EQ(g.cellStride, c.stride) << c.lights;
        EXPECT_EQ(lightMaskWords(g), c.maskWords) << c.lights;
        EXPECT_EQ(g.slices, 64u);
        EXPECT_EQ(g.tileSize, 16u);
        EXPECT_EQ(g.columns, 120u);
        EXPECT_EQ(g.rows, 68u);
    }
}

TEST(SceneLightsTest, TilesDoubleWhileTheGridWouldExceedSixteenMebibytes) {
    struct Case {
        uint32_t width, height, stride, tile;
    };
    // Row 1025 starts a 65th tile row, and (63 x 65 + 64) x 4096 bytes exceeds the limit, so the
    // tile doubles. A stride of 4096 needs two doublings: at 64 pixels there are 30 x 17 + 64 =
    // 574 cells, about 9.4 million bytes.
    const Case cases[] = {
        {1920, 1080, 2, 16},    {1008, 1024, 1024, 16},  // (63 x 64 + 64) x 1024 x 4 is exactly 16 MiB
        {1008, 1025, 1024, 32},                          // one row more
        {1920, 1080, 1024, 32}, {1920, 1080, 4096, 64}, {100, 100, 1u << 20, 128},  // stops at one tile however large
        {16, 16, 1u << 20, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lightTileSize(c.width, c.height, c.stride), c.tile) << c.width << "x" << c.height << " " << c.stride;
}

TEST(SceneLightsTest, TheGridViewTakesSlopesAndSlicesPerUnitFromTheCamera) {
    Camera perspectiveCamera = downZ();
    perspectiveCamera.farPlane = 256;
    Camera orthographicCamera = downZ(4);
    orthographicCamera.farPlane = 33;
    struct Case {
        Camera camera;
        float slopeX, slopeY, slicesPerUnit;
        bool orthographic;
    };
    // Perspective slices are spaced by the logarithm of depth: 64 / log2(256 / 1) = 8 per
    // doubling. Orthographic ones are evenly spaced: 64 / (33 - 1) = 2 per unit.
    const Case cases[] = {{perspectiveCamera, 2, 1, 8, false}, {orthographicCamera, 4, 2, 2, true}};
    for (const Case& c : cases) {
        const LightGrid g = lightGridView(c.camera, cameraMatrices(c.camera, 2, SceneSettings{}));
        EXPECT_NEAR(g.slopeX, c.slopeX, 1e-5f);
        EXPECT_NEAR(g.slopeY, c.slopeY, 1e-5f);
        EXPECT_NEAR(g.slicesPerUnit, c.slicesPerUnit, 1e-5f);
        EXPECT_EQ(g.orthographic, c.orthographic);
        EXPECT_EQ(g.nearPlane, 1);
        EXPECT_NEAR(g.forward.z, -1, 1e-6f);
    }
}

LightGrid keyGrid(bool orthographic) {
    LightGrid g;
    g.orthographic = orthographic;
    g.nearPlane = 1;
    g.slopeX = orthographic ? 4 : 1;
    g.slopeY = orthographic ? 2 : 1;
    g.slicesPerUnit = orthographic ? 2 : 8;  // far 33, or far 256
    return g;
}

GpuLight centredAt(float right, float up, float depth) {
    GpuLight g;
    g.centerInvWidth = {right, up, depth, 0};
    return g;
}

TEST(SceneLightsTest, TheSortKeyInterleavesTheXYAndDepthBucketsFromBitZero) {
    struct Case {
        bool orthographic;
        Vec3 centre;
        uint32_t key;
    };
    // Each bucket has 4 bits: x takes bits 0, 3, 6 and 9, y the next ones up and depth the ones
    // after. For x 9.99 at depth 256, x and y fall in bucket 8, giving 512 + 1024, and depth
    // bucket 15 adds 4 + 32 + 256 + 2048, in total 3876.
    const Case cases[] = {
        {false, {-1, -1, 1}, 0},
        {false, {-0.8f, -1, 1}, 1},                        // x bucket 1
        {false, {-1, -0.8f, 1}, 2},                        // y bucket 1
        {false, {-1.5f, -1.5f, 1.5f}, 4},                  // depth slice 4.7: bucket 1
        {false, {0, 0, 1}, 512 + 1024},                    // x and y bucket 8
        {false, {-10, -10, 10}, 32 + 256},                 // depth slice 26.6: bucket 6
        {false, {9.99f, 0, 256}, 3876},                    // depth bucket clamped at 15
        {false, {-5, -5, 0.5f}, 0},                        // before near: depth bucket 0
        {true, {2, -1, 9}, 64 + 512 + 128 + 256},          // x 12, y 4, depth (9 - 1) x 2 / 4 = 4
        {true, {kNaN, kInf, -kInf}, 2 + 16 + 128 + 1024},  // not a number: 0; y beyond the side: 15
    };
    for (const Case& c : cases)
        EXPECT_EQ(lightSortKey(centredAt(c.centre.x, c.centre.y, c.centre.z), keyGrid(c.orthographic)), c.key)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z;
}

// Light i lands in depth bucket 15 - i % 16 (x and y bucket 0); its index is kept in position x.
std::vector<GpuLight> descendingBuckets(std::size_t count) {
    std::vector<GpuLight> lights;
    for (std::size_t i = 0; i < count; ++i) {
        const float bucket = float(15 - i % 16);
        // This inverts the slice formula of keyGrid, 8 * log2(depth), and aims at the middle of
        // the bucket's four slices so that rounding cannot tip a light over. Bucket 15 gives slice
        // 62 and depth 2^7.75, about 215.
        const float depth = std::exp2((4 * bucket + 2) / 8);
        GpuLight g = centredAt(-depth, -depth, depth);
        g.positionRadius.x = float(i);
        lights.push_back(g);
    }
    return lights;
}

TEST(SceneLightsTest, From128LightsOnTheOrderFollowsTheKeyAndKeepsTiesInInputOrder) {
    std::vector<GpuLight> lights = descendingBuckets(128);
    sortLights(lights, keyGrid(false));
    ASSERT_EQ(lights.size(), 128u);
    // Each of the 16 buckets holds 8 lights, so k / 8 is the bucket and k % 8 the place within it.
    // At k = 9 the bucket is 1 and the light the second there: 15 - 1 + 16 = 30.
    for (std::size_t k = 0; k < 128; ++k) EXPECT_EQ(lights[k].positionRadius.x, float(15 - k / 8 + 16 * (k % 8))) << k;
}

TEST(SceneLightsTest, UpTo127LightsKeepTheirInputOrder) {
    std::vector<GpuLight> lights = descendingBuckets(127);
    sortLights(lights, keyGrid(false));
    for (std::size_t k = 0; k < 127; ++k) EXPECT_EQ(lights[k].positionRadius.x, float(k)) << k;
}

TEST(SceneLightsTest, OnlyTheLightsInViewCountTowardsTheSortingThreshold) {
    // 127 lights in view, each deeper than the last, then one behind the eye or one skipped.
    std::vector<Light> lights;
    // Depth runs from 65 at i = 0 down to 2 at i = 126, so sorting by depth would visibly reverse
    // the list.
    for (int i = 0; i < 127; ++i) lights.push_back(pointAt({0, 0, -2.0f - float(126 - i) * 0.5f}, 0.1f));
    for (const Light& extra : {pointAt({0, 0, 50}), pointAt({0, 0, -10}, 0)}) {
        std::vector<Light> all = lights;
        all.push_back(extra);
        const std::vector<GpuLight> out = prepared(all, downZ());
        ASSERT_EQ(out.size(), 127u);
        for (std::size_t k = 0; k < 127; ++k) EXPECT_EQ(out[k].positionRadius.z, all[k].position.z) << k;
    }
    // A 128th light in view sorts them by depth bucket, near to far, keeping the input order
    // (far to near) inside a bucket: the last bucket holds depths 56.5 to 65.
    lights.push_back(pointAt({0, 0, -1.5f}, 0.1f));
    const std::vector<GpuLight> out = prepared(lights, downZ());
    ASSERT_EQ(out.size(), 128u);
    EXPECT_EQ(out[0].positionRadius.z, -1.5f);
    // Depths 56.5 to 65 in steps of 0.5 are 18 lights, which fill places 110 to 127. They keep
    // their input order, so 65 comes first and 56.5 last.
    EXPECT_EQ(out[110].positionRadius.z, -65.0f);
    EXPECT_EQ(out[127].positionRadius.z, -56.5f);
}

TEST(SceneLightsTest, NoLightsDispatchNothingAndLeaveTheLightCountWordZero) {
    const Camera camera = downZ();
    const PreparedLights p = prepareLights({}, camera, cameraMatrices(camera, 1, SceneSettings{}), 1920, 1080);
    EXPECT_TRUE(p.lights.empty());
    EXPECT_EQ(lightGridConstants(p.grid).grid[3], 0u);
    // Zero groups in each direction means that no shader runs, so the light count of zero in the
    // constants is what tells readers to ignore the masks.
    const DispatchSize d = lightGridDispatch(p.grid, SceneLimits{});
    EXPECT_EQ(d.x, 0u);
    EXPECT_EQ(d.y, 0u);
    EXPECT_EQ(d.z, 0u);
}

TEST(SceneLightsTest, TheConstantBlockCarriesTheGridCountsAndView) {
    const Camera camera = downZ();
    const PreparedLights p = prepareLights(std::vector<Light>{pointAt({0, 0, -10}), pointAt({0, 0, -20})}, camera,
                                           cameraMatrices(camera, 2, SceneSettings{}), 1920, 1080);
    const LightGridConstants c = lightGridConstants(p.grid);
    // The first block is columns, rows, tile size and light count; the second is words, summary
    // words, stride and slices. Their order is part of what is tested, since a shader reads them
    // by position.
    const uint32_t grid[4] = {120, 68, 16, 2}, layout[4] = {1, 1, 2, 64};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.grid[i], grid[i]) << i;
        EXPECT_EQ(c.layoutInfo[i], layout[i]) << i;
    }
    EXPECT_NEAR(c.extent[0], 2, 1e-5f);
    EXPECT_NEAR(c.extent[1], 1, 1e-5f);
    EXPECT_EQ(c.extent[2], 1);
    EXPECT_NEAR(c.extent[3], 64 / std::log2(100.0f), 1e-4f);
    EXPECT_NEAR(c.forward[2], -1, 1e-6f);
    EXPECT_EQ(c.forward[3], 0);
}

TEST(SceneLightsTest, TheClusterDispatchCoversEveryTileAndSliceCell) {
    LightGrid g;
    countLightGrid(g, 1920, 1080, 1);  // 120 x 68 tiles + 64 slices = 8224 cells, 1028 groups
    struct Case {
        uint32_t limitX, limitY, limitZ, summaryWords;
        DispatchSize expected;
    };
    // When x is limited to 1000 the 1028 groups spill into z, and 1000 x 2 covers them with some
    // to spare. The y size is the number of summary words, and the last case meets its limit
    // exactly.
    const Case cases[] = {
        {65535, 65535, 65535, 1, {1028, 1, 1}},
        {1000, 65535, 65535, 1, {1000, 1, 2}},
        {1028, 65535, 1, 1, {1028, 1, 1}},
        {65535, 100, 65535, 100, {1028, 100, 1}},
    };
    for (const Case& c : cases) {
        g.summaryWords = c.summaryWords;
        const DispatchSize d = lightGridDispatch(g, {0, 0, 0, {c.limitX, c.limitY, c.limitZ}});
        EXPECT_EQ(d.x, c.expected.x) << c.limitX;
        EXPECT_EQ(d.y, c.expected.y) << c.limitX;
        EXPECT_EQ(d.z, c.expected.z) << c.limitX;
    }
}

}  // namespace
}  // namespace korvel
