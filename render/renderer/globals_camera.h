// The camera fields of a frame's constant block, shared by scene frames and UI-only frames.
#pragma once

#include "render/renderer/globals.h"
#include "render/scene/records.h"

namespace korvel {

// Writes vp, sunVP, invVP, eyeTime (eye, settings' time) and projection (near, far, aspect,
// orthographic height) of the camera seen at aspect; returns the matrices they came from.
CameraMatrices writeCameraGlobals(Globals& g, const Camera& camera, const SceneSettings& settings, float aspect);

}  // namespace korvel
