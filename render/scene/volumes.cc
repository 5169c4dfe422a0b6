/*
 * Turns collider volumes into instances of the unit box. Each volume's world bounds decide whether
 * it is kept, while boxAround gives the turned box that is drawn; volumePassOn is a separate
 * decision that can be true with no instance at all.
 */
#include "render/scene/volumes.h"

#include "render/scene/draws.h"

namespace korvel {
namespace {

constexpr uint32_t sphereKind = 1;
constexpr uint32_t capsuleKind = 2;

Mat4 boxAround(const ColliderVolume& volume) {
    const ColliderShape& s = volume.shape;
    // Sizes are half extents and the unit box is 1 across, hence the doubling: a radius of 3 gives
    // a scale of 6.
    if (s.kind == sphereKind) return composeTransform(volume.centre, {}, s.size * 2);
    if (s.kind == capsuleKind)
        return composeTransform(volume.centre, s.rotation, Vec3{s.size.x, s.size.y, s.size.x} * 2);
    return composeTransform(volume.centre, s.rotation, s.size * 2);
}

}  // namespace

std::vector<Instance> volumeInstances(std::span<const ColliderVolume> volumes, const Mat4& vp) {
    std::vector<Instance> out;
    for (const ColliderVolume& volume : volumes) {
        // Culled volumes leave no gap, so an index into the result is not an index into the input.
        if (!boxInFrustum(vp, volume.centre, volumeExtent(volume.shape))) continue;
        DrawItem box;
        box.transform = boxAround(volume);
        box.tint = volume.colour;
        box.params = {volume.shape.size.x, volume.shape.size.y, volume.shape.size.z, float(volume.shape.kind)};
        box.layerMask = 0;
        out.push_back(drawInstance(box, 0));
    }
    return out;
}

bool volumePassOn(std::size_t volumesInView, const SceneSettings& settings) {
    return volumesInView > 0 || (settings.flags & sceneShowVolumes) != 0;
}

}  // namespace korvel
