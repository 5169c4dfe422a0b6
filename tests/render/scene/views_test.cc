#include "render/scene/views.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

constexpr float kPi = 3.1415927f;

Quat aboutZ(float radians) { return {0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

TEST(SceneViewsTest, VolumeExtentsFollowTheShapeKind) {
    struct Case {
        uint32_t kind;
        Vec3 size;
        Quat rotation;
        Vec3 extent;
    };
    const Case cases[] = {
        {1, {1, 2, 3}, aboutZ(kPi / 2), {1, 2, 3}},  // kept as given
        {2, {1, 3, 0}, {}, {1, 3, 1}},               // capsule standing on y
        {2, {1, 3, 0}, aboutZ(kPi / 2), {3, 1, 1}},  // capsule lying on x
        {0, {1, 2, 3}, {}, {1, 2, 3}},               // box
        {0, {1, 2, 3}, aboutZ(kPi / 2), {2, 1, 3}},  // box turned a quarter
        {7, {1, 1, 0}, aboutZ(kPi / 4), {std::sqrt(2.0f), std::sqrt(2.0f), 0}},
    };
    for (const Case& c : cases) {
        const Vec3 e = volumeExtent({c.kind, c.size, c.rotation});
        EXPECT_NEAR(e.x, c.extent.x, 1e-5f) << c.kind;
        EXPECT_NEAR(e.y, c.extent.y, 1e-5f) << c.kind;
        EXPECT_NEAR(e.z, c.extent.z, 1e-5f) << c.kind;
    }
}

TEST(SceneViewsTest, APerspectiveViewLooksFromItsEyeAlongForward) {
    WorldView view;
    view.eye = {1, 2, 3};
    view.forward = {0, 0, -2};
    view.fovDegrees = 90;
    view.nearPlane = 1;
    view.farPlane = 9;
    const Mat4 m = captureViewMatrix(view, {100, 100, 100});
    const Vec4 ahead = transform(m, {1, 2, -1, 1});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    EXPECT_NEAR(ahead.w, 4, 1e-5f);
    // 90 degrees with aspect 1: a point at 45 degrees up lands on the top edge (y down).
    const Vec4 corner = transform(m, {1, 6, -1, 1});
    EXPECT_NEAR(corner.y / corner.w, -1, 1e-5f);
    EXPECT_NEAR(transform(m, {1, 2, 2, 1}).z / transform(m, {1, 2, 2, 1}).w, 0, 1e-5f);

    view.forward = {0, 0, 0};
    EXPECT_THROW(captureViewMatrix(view, {}), std::domain_error);
    view.forward = {0, 0, -1};
    view.nearPlane = 0;
    EXPECT_THROW(captureViewMatrix(view, {}), std::domain_error);
}

TEST(SceneViewsTest, AnOrthographicViewIsCentredOnTheCameraSnappedToTexels) {
    WorldView view;
    view.orthographic = true;
    view.forward = {0, 0, -1};
    view.extent = 10;
    view.depth = 20;
    view.resolution = 10;
    const Mat4 m = captureViewMatrix(view, {0.4f, 0.3f, 2});
    const Vec4 centre = transform(m, {0.4f, 0.3f, 2, 1});
    EXPECT_NEAR(centre.x, 0, 1e-6f);
    EXPECT_NEAR(centre.y, 0, 1e-6f);
    EXPECT_NEAR(centre.z, 0.5f, 1e-6f);
    // Half the extent to the right reaches the edge; half the depth ahead reaches depth 1.
    EXPECT_NEAR(transform(m, {5.4f, 0.3f, 2, 1}).x, 1, 1e-6f);
    EXPECT_NEAR(transform(m, {0.4f, 0.3f, -8, 1}).z, 1, 1e-6f);

    view.snapToTexels = true;
    const Mat4 snapped = captureViewMatrix(view, {0.4f, 0.3f, 2});
    // Texels are 1 wide: the centre moves to (0, 0) in x and y, not in depth.
    const Vec4 origin = transform(snapped, {0, 0, 2, 1});
    EXPECT_NEAR(origin.x, 0, 1e-6f);
    EXPECT_NEAR(origin.y, 0, 1e-6f);
    EXPECT_NEAR(origin.z, 0.5f, 1e-6f);
    const Vec4 moved = transform(snapped, {1.6f, 0, 2, 1});
    EXPECT_NEAR(moved.x, 0.32f, 1e-6f);
}

}  // namespace
}  // namespace korvel
