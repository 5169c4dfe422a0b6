// Scene cameras and collider volumes: the matrix a world view captures, a collider's bounds.
#pragma once

#include <cstdint>

#include "render/renderer/math.h"

namespace korvel {

// A camera of the scene: perspective from an eye, or orthographic around a camera position.
struct WorldView {
    bool orthographic = false;
    Vec3 eye;
    Vec3 forward{0, 0, -1};
    Vec3 up{0, 1, 0};
    float fovDegrees = 60;
    float nearPlane = 0.1f;
    float farPlane = 1000;
    // Orthographic: width and height of the box, its depth, and the texel count across it.
    float extent = 1;
    float depth = 1;
    float resolution = 1;
    bool snapToTexels = false;
};

// A collider volume: kind 1 holds half extents as they are, kind 2 is a capsule (radius, half
// height), anything else a box of half extents turned by the rotation.
struct ColliderShape {
    uint32_t kind = 0;
    Vec3 size;
    Quat rotation;
};

// Half extent of the shape's axis-aligned bounds.
Vec3 volumeExtent(const ColliderShape& shape);
// Projection x view; throws as lookAt and perspective do.
Mat4 captureViewMatrix(const WorldView& view, Vec3 cameraPosition);

}  // namespace korvel
