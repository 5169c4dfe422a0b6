// The camera and sun matrices of a scene frame.
#pragma once

#include "render/scene/records.h"

namespace korvel {

// View by look-at, orthographic (width = aspect x height) when orthoHeight is above 0, else
// perspective; vp = projection x view, invVP its inverse; sunVP of the settings; the camera's
// world axes. Throws as lookAt, perspective and inverse do.
CameraMatrices cameraMatrices(const Camera& camera, float aspect, const SceneSettings& settings);

// The sun's orthographic view of the shadow box: from the shadow centre plus half the shadow
// distance towards the sun, extent x extent, depth 0.1 to the shadow distance. With texel snapping
// its x and y translation move in whole texels of the 2048-texel shadow map (1 / 1024 in clip space).
Mat4 sunMatrix(const SceneSettings& settings);

}  // namespace korvel
