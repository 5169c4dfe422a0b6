/*
 * Checks the view and projection matrices of the scene camera and of the sun's shadow view against
 * points worked out by hand. lookingDownZ and sunAbove supply simple setups, and expectClip sends
 * a world point through a matrix and compares the result. Clip y points down and depth runs from 0
 * at the near plane to 1 at the far one.
 */
#include "render/scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace korvel {
namespace {

constexpr float kPi = 3.1415927f;

// Compares before the division by w, so a perspective point on the far plane at distance 11 is
// expected as z = 11, w = 11.
void expectClip(const Mat4& m, Vec3 point, Vec4 expected) {
    const Vec4 c = transform(m, {point.x, point.y, point.z, 1});
    EXPECT_NEAR(c.x, expected.x, 1e-5f);
    EXPECT_NEAR(c.y, expected.y, 1e-5f);
    EXPECT_NEAR(c.z, expected.z, 1e-5f);
    EXPECT_NEAR(c.w, expected.w, 1e-5f);
}

void expectVec3(Vec3 v, Vec3 expected) {
    EXPECT_NEAR(v.x, expected.x, 1e-6f);
    EXPECT_NEAR(v.y, expected.y, 1e-6f);
    EXPECT_NEAR(v.z, expected.z, 1e-6f);
}

// The near plane falls at z = 4 and the far one at z = -6. The 90-degree view makes the half
// height equal to the depth, which keeps expected values simple.
Camera lookingDownZ(float orthoHeight) {
    Camera c;
    c.eye = {0, 0, 5};
    c.target = {0, 0, 0};
    c.fovY = kPi / 2;
    c.nearPlane = 1;
    c.farPlane = 11;
    c.orthoHeight = orthoHeight;
    return c;
}

TEST(SceneCameraTest, APerspectiveCameraMapsNearToDepthZeroAndScalesByAspect) {
    const CameraMatrices m = cameraMatrices(lookingDownZ(0), 2, SceneSettings{});
    expectClip(m.vp, {0, 0, 4}, {0, 0, 0, 1});        // on the near plane
    expectClip(m.vp, {2, 1, -5}, {1, -1, 9.9f, 10});  // x halved by the aspect, y down
    expectClip(m.vp, {0, 0, -6}, {0, 0, 11, 11});     // on the far plane
    // The point (2, 1, -5) from above after division by w = 10: 1 / 10, -1 / 10 and 9.9 / 10.
    const Vec4 back = transform(m.invVP, {0.1f, -0.1f, 0.99f, 1});
    EXPECT_NEAR(back.x / back.w, 2, 1e-3f);
    EXPECT_NEAR(back.y / back.w, 1, 1e-3f);
    EXPECT_NEAR(back.z / back.w, -5, 1e-3f);
    expectVec3(m.right, {1, 0, 0});
    expectVec3(m.up, {0, 1, 0});
    expectVec3(m.forward, {0, 0, -1});
}

TEST(SceneCameraTest, AnOrthographicHeightSelectsABoxAspectTimesAsWide) {
    Camera camera = lookingDownZ(4);
    camera.fovY = 0;  // not a valid perspective, and not read
    const CameraMatrices m = cameraMatrices(camera, 2, SceneSettings{});
    expectClip(m.vp, {4, 2, 4}, {1, -1, 0, 1});
    expectClip(m.vp, {0, 0, -6}, {0, 0, 1, 1});
    // A zero height selects the perspective again, so the zero fovY is now read and refused.
    camera.orthoHeight = 0;
    EXPECT_THROW(cameraMatrices(camera, 2, SceneSettings{}), std::domain_error);
}

TEST(SceneCameraTest, TheCameraAxesFollowItsDirection) {
    Camera camera;
    camera.eye = {1, 1, 1};
    camera.target = {2, 1, 1};
    const CameraMatrices m = cameraMatrices(camera, 1, SceneSettings{});
    expectVec3(m.right, {0, 0, 1});
    expectVec3(m.up, {0, 1, 0});
    expectVec3(m.forward, {1, 0, 0});
}

SceneSettings sunAbove(Vec3 direction, Vec3 centre, bool snap) {
    SceneSettings s;
    s.sunDirection = direction;
    s.shadowCentre = centre;
    s.shadowDistance = 20;
    s.shadowExtent = 10;
    // Without snap all flags are cleared, whatever the defaults hold.
    s.flags = snap ? uint32_t{sceneSnapShadowTexels} : 0u;
    return s;
}

TEST(SceneCameraTest, TheSunLooksAtTheShadowCentreFromHalfTheShadowDistance) {
    // Eye (0, 10, 0) looking down with up (0, 0, 1): view x = -world x, view y = world z.
    const Mat4 m = sunMatrix(sunAbove({0, 2, 0}, {0, 0, 0}, false));
    // The direction has length 2 yet the eye stays 10 away, so it is normalised. The extent is the
    // full width: -1 / 5 = -0.2, and 2 / 5 flips to -0.4.
    expectClip(m, {1, 0, 2}, {-0.2f, -0.4f, 9.9f / 19.9f, 1});
    expectClip(m, {0, 9.9f, 0}, {0, 0, 0, 1});  // 0.1 below the eye: near
    expectClip(m, {0, -10, 0}, {0, 0, 1, 1});   // the shadow distance below the eye: far
}

TEST(SceneCameraTest, TheSunTakesUpAlongZOnlyWhenItsDirectionIsNearlyVertical) {
    struct Case {
        float y;
        float clipYOfPlusZ;  // where the point (0, 0, 1) lands
    };
    // The switch lies between 0.985 and 0.995, for either sign. With up along y, a point on the z
    // axis has no height; with up along z, it lands at -1 / 5.
    const Case cases[] = {{0.985f, 0}, {0.995f, -0.2f}, {-0.995f, -0.2f}, {-0.985f, 0}};
    for (const Case& c : cases) {
        const Mat4 m = sunMatrix(sunAbove({std::sqrt(1 - c.y * c.y), c.y, 0}, {0, 0, 0}, false));
        EXPECT_NEAR(transform(m, {0, 0, 1, 1}).y, c.clipYOfPlusZ, 1e-5f) << c.y;
    }
}

TEST(SceneCameraTest, TexelSnappingRoundsTheSunTranslationToWholeShadowTexels) {
    struct Case {
        bool snap;
        float x, y;
    };
    // Centre (0.75, 0, 0.7): clip translation 0.15 = 153.6 / 1024 and 0.14 = 143.36 / 1024.
    const Case cases[] = {{false, 0.15f, 0.14f}, {true, 154 / 1024.0f, 143 / 1024.0f}};
    for (const Case& c : cases) {
        const Mat4 m = sunMatrix(sunAbove({0, 1, 0}, {0.75f, 0, 0.7f}, c.snap));
        EXPECT_NEAR(m.at(0, 3), c.x, 1e-6f) << c.snap;
        EXPECT_NEAR(m.at(1, 3), c.y, 1e-6f) << c.snap;
    }
    // Shows that cameraMatrices passes the snapping on to sunVP.
    const CameraMatrices frame = cameraMatrices(Camera{}, 1, sunAbove({0, 1, 0}, {0.75f, 0, 0.7f}, true));
    EXPECT_NEAR(frame.sunVP.at(0, 3), 154 / 1024.0f, 1e-6f);
}

}  // namespace
}  // namespace korvel
