// Collider volumes as instances of the unit box, and whether the volume pass runs.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "render/scene/records.h"

namespace korvel {

// One instance of the unit box (six 2 x 2 grids spanning -0.5..0.5) per volume whose bounds are
// inside the frustum: the box scaled to the shape's local bounds (a sphere's three radii as
// given, a capsule's radius, half height, radius, a box's half extents, each doubled), turned by
// the shape's rotation (not a sphere's) and moved to its centre. tint is the volume's colour,
// params the shape's three size values and its kind.
std::vector<Instance> volumeInstances(std::span<const ColliderVolume> volumes, const Mat4& vp);

// The volume pass runs when a volume is in view or the settings show volumes anyway.
bool volumePassOn(std::size_t volumesInView, const SceneSettings& settings);

}  // namespace korvel
