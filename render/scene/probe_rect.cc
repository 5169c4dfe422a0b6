#include "render/scene/probe_rect.h"

#include <algorithm>

namespace korvel {

PixelRect clippedRect(PixelRect rect, uint32_t width, uint32_t height) {
    // In 64 bits, so that a far corner past 2^31 does not wrap.
    const int64_t x0 = std::max<int64_t>(rect.x, 0), y0 = std::max<int64_t>(rect.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{rect.x} + rect.width, width);
    const int64_t y1 = std::min<int64_t>(int64_t{rect.y} + rect.height, height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<uint32_t>(x1 - x0),
            static_cast<uint32_t>(y1 - y0)};
}

}  // namespace korvel
