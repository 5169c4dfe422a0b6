/*
 * Does the geometry for collider bounds and for world-view cameras, as two independent pure
 * functions. volumeInstances uses the bounds for its frustum test.
 */
#include "render/scene/views.h"

#include <cmath>

namespace korvel {

Vec3 volumeExtent(const ColliderShape& shape) {
    if (shape.kind == 1) return shape.size;
    const Mat4 r = rotationMatrix(shape.rotation);
    if (shape.kind == 2) {
        const float radius = shape.size.x, halfHeight = shape.size.y;
        // A capsule is a segment grown by its radius: only the segment turns, and the radius is
        // added on each axis. Radius 0.5 and half height 1.5, upright, give a segment of (0, 1, 0)
        // and bounds of (0.5, 1.5, 0.5).
        const Vec4 axis = transform(r, {0, halfHeight - radius, 0, 0});
        return {std::fabs(axis.x) + radius, std::fabs(axis.y) + radius, std::fabs(axis.z) + radius};
    }
    const float e[3] = {shape.size.x, shape.size.y, shape.size.z};
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(r.at(i, 0)) * e[0] + std::fabs(r.at(i, 1)) * e[1] + std::fabs(r.at(i, 2)) * e[2];
    return {out[0], out[1], out[2]};
}

Mat4 captureViewMatrix(const WorldView& view, Vec3 cameraPosition) {
    if (!view.orthographic) {
        const Mat4 camera = lookAt(view.eye, view.eye + view.forward, view.up);
        return multiply(perspective(view.fovDegrees * 3.1415927f / 180, 1, view.nearPlane, view.farPlane), camera);
    }
    // Turned to look along forward, then moved so that the (snapped) camera position is the centre.
    Mat4 camera = lookAt({0, 0, 0}, view.forward, view.up);
    Vec4 centre = transform(camera, {cameraPosition.x, cameraPosition.y, cameraPosition.z, 1});
    if (view.snapToTexels) {
        // Snapping moves the centre in whole texels, so a small camera move doesn't shift the
        // texel grid against the world. Extent 100 over 50 texels makes a texel 2, and 7.3 becomes
        // 8.
        const float texel = view.extent / view.resolution;
        centre.x = std::round(centre.x / texel) * texel;
        centre.y = std::round(centre.y / texel) * texel;
    }
    camera.at(0, 3) = -centre.x;
    camera.at(1, 3) = -centre.y;
    camera.at(2, 3) = -centre.z;
    return multiply(orthographic(view.extent, view.extent, -view.depth / 2, view.depth / 2), camera);
}

}  // namespace korvel
