/*
 * Checks source images and rectangles by plain arithmetic, and decides whether a partial update
 * stays in pieces or becomes one full copy.
 */
#include "render/renderer/texture_patches.h"

#include <stdexcept>

namespace korvel {
namespace {

constexpr std::size_t mostRects = 256;

// Rectangles that only touch do not overlap: x 0 with width 4 against x 4 gives 4 < 4, which is
// false.
bool overlap(const AtlasRect& a, const AtlasRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

void checkRgba8(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        throw std::invalid_argument("Expected RGBA8 image");
}

void checkUpdateRects(const std::vector<AtlasRect>& rects, const Image& image) {
    for (const AtlasRect& r : rects) {
        // Compared in 64 bits so that a huge width cannot wrap past the image's edge.
        if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || int64_t{r.x} + r.width > image.width ||
            int64_t{r.y} + r.height > image.height)
            throw std::out_of_range("Texture update outside source image");
    }
}

std::vector<AtlasRect> patchPlan(std::vector<AtlasRect> rects, const Image& image) {
    bool whole = rects.size() > mostRects;
    for (std::size_t i = 0; i < rects.size() && !whole; ++i) {
        // Each pair is tested once, at most 256 * 255 / 2 = 32640 tests, as longer lists skip the
        // loop.
        for (std::size_t j = 0; j < i && !whole; ++j) whole = overlap(rects[i], rects[j]);
    }
    if (whole) return {{0, 0, image.width, image.height}};
    return rects;
}

}  // namespace korvel
