// The camera of the scene tests: from (0, 0, 10) towards the origin, the frustum's half width and
// height equal to the depth, near 1 and far 100.
#pragma once

#include "render/scene/records.h"

namespace korvel {

inline Camera towardsOrigin() {
    Camera camera;
    camera.eye = {0, 0, 10};
    camera.target = {0, 0, 0};
    camera.fovY = 3.1415927f / 2;
    camera.nearPlane = 1;
    camera.farPlane = 100;
    return camera;
}

}  // namespace korvel
