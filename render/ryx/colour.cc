/*
 * Handles the four 8-bit channels separately in float and packs them again. The factor is clamped
 * first, so no result can pass 255 and spill into the next channel.
 */
#include "render/ryx/colour.h"

namespace ryx {
namespace {

// NaN counts as 0.
float unit(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }

uint32_t channel(uint32_t colour, int index) { return (colour >> (8 * index)) & 0xFFu; }

}  // namespace

uint32_t mix(uint32_t a, uint32_t b, float t) {
    const float f = unit(t);
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const auto from = static_cast<float>(channel(a, i));
        const auto to = static_cast<float>(channel(b, i));
        // Halfway from 0 to 255 gives 127.5 + 0.5, stored as 128.
        out |= static_cast<uint32_t>((to - from) * f + from + 0.5f) << (8 * i);
    }
    return out;
}

uint32_t fade(uint32_t colour, float t) {
    const auto alpha = static_cast<uint32_t>(static_cast<float>(channel(colour, 3)) * unit(t) + 0.5f);
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace ryx
