/*
 * Derives the camera matrices and copies them, with the eye, time and projection values, into the
 * constant block. Other fields are left untouched, so the caller must fill them itself.
 */
#include "render/renderer/globals_camera.h"

#include <cstring>

#include "render/scene/camera.h"

namespace korvel {
namespace {

// Copies the matrix's whole storage, so out needs room for all of it.
void put(float* out, const Mat4& m) { std::memcpy(out, m.m.data(), sizeof m.m); }

}  // namespace

CameraMatrices writeCameraGlobals(Globals& g, const Camera& camera, const SceneSettings& settings, float aspect) {
    const CameraMatrices matrices = cameraMatrices(camera, aspect, settings);
    put(g.vp, matrices.vp);
    put(g.sunVP, matrices.sunVP);
    put(g.invVP, matrices.invVP);
    g.eyeTime[0] = camera.eye.x;
    g.eyeTime[1] = camera.eye.y;
    g.eyeTime[2] = camera.eye.z;
    g.eyeTime[3] = settings.time;
    g.projection[0] = camera.nearPlane;
    g.projection[1] = camera.farPlane;
    g.projection[2] = aspect;
    g.projection[3] = camera.orthoHeight;
    return matrices;
}

}  // namespace korvel
