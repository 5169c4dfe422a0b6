// Colour blending of RGBA8 values (red in the low byte, not premultiplied).
#pragma once

#include <cstdint>

namespace ryx {

// Each channel from a towards b by t, clamped to [0, 1], rounded half up.
uint32_t mix(uint32_t a, uint32_t b, float t);
// The colour with its alpha scaled by t, clamped to [0, 1], rounded half up.
uint32_t fade(uint32_t colour, float t);

}  // namespace ryx
