// Sampling of the animation library: key search, curves, slerped rotations and whole tracks.
#pragma once

#include <cstdint>

#include "render/anim/anim_context.h"
#include "render/anim/anim_transform.h"

namespace anim {

// The last key at or before t (the later of equal times), or 0 before every key.
uint32_t findKey(const AnimChannel& channel, float t);
// One channel with at least one key.
float sampleCurve(const AnimChannel& channel, float t);
// Whether the four rotation channels are slerped together.
bool slerpsRotation(const Track& track);
Quat sampleRotation(const Track& track, float t);
AnimTransform sampleTrack(const Track& track, float t);

}  // namespace anim
