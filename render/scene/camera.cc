/*
 * Builds a frame's matrices in order of dependence: view and projection, their product, then its
 * inverse. The sun's matrix depends on the settings alone, so moving the camera does not change
 * it.
 */
#include "render/scene/camera.h"

#include <cmath>

namespace korvel {

CameraMatrices cameraMatrices(const Camera& camera, float aspect, const SceneSettings& settings) {
    CameraMatrices m;
    m.aspect = aspect;
    m.view = lookAt(camera.eye, camera.target, camera.up);
    m.projection = camera.orthoHeight > 0 ? orthographic(aspect * camera.orthoHeight, camera.orthoHeight,
                                                         camera.nearPlane, camera.farPlane)
                                          : perspective(camera.fovY, aspect, camera.nearPlane, camera.farPlane);
    m.vp = multiply(m.projection, m.view);
    m.invVP = inverse(m.vp);
    m.sunVP = sunMatrix(settings);
    // The view matrix's rows are the camera's right, up and backward axes.
    m.right = {m.view.at(0, 0), m.view.at(0, 1), m.view.at(0, 2)};
    m.up = {m.view.at(1, 0), m.view.at(1, 1), m.view.at(1, 2)};
    m.forward = {-m.view.at(2, 0), -m.view.at(2, 1), -m.view.at(2, 2)};
    return m;
}

Mat4 sunMatrix(const SceneSettings& settings) {
    const Vec3 direction = normalize(settings.sunDirection);
    // Standing half the distance away puts the shadow centre mid-depth: with distance 100 the eye
    // is 50 away.
    const Vec3 eye = settings.shadowCentre + direction * (settings.shadowDistance / 2);
    // An up vector parallel to the view direction would leave look-at without a sideways axis, so
    // a nearly vertical sun uses z.
    const Vec3 up = std::fabs(direction.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Mat4 m = multiply(orthographic(settings.shadowExtent, settings.shadowExtent, 0.1f, settings.shadowDistance),
                      lookAt(eye, settings.shadowCentre, up));
    if (settings.flags & sceneSnapShadowTexels) {
        // A translation of 0.3 becomes 307 / 1024, about 0.2998. Without whole-texel steps, shadow
        // edges would shimmer as the centre moves.
        m.at(0, 3) = std::round(m.at(0, 3) * 1024) / 1024;
        m.at(1, 3) = std::round(m.at(1, 3) * 1024) / 1024;
    }
    return m;
}

}  // namespace korvel
