// The widgets' unit conversion and pointer tests: boxes in UI units, drawn in framebuffer pixels.
#pragma once

#include "render/ryx/box.h"

namespace hub {

inline ryx::Box toPixels(ryx::Box box, float scale) {
    return {box.x * scale, box.y * scale, box.width * scale, box.height * scale};
}

inline bool contains(ryx::Box box, float x, float y) {
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

// U+2026, the ellipsis that marks shortened text.
inline constexpr const char* kEllipsis = "\xE2\x80\xA6";

}  // namespace hub
