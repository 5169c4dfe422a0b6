// The checks and plan of texture uploads: accepted images and the rectangles of partial updates.
#pragma once

#include <vector>

#include "render/image/image.h"
#include "render/ui/atlas_rect.h"

namespace korvel {

// Throws std::invalid_argument "Expected RGBA8 image" unless the image has a positive size and
// exactly width x height x 4 bytes.
void checkRgba8(const Image& image);

// Throws std::out_of_range "Texture update outside source image" for a rectangle with an empty
// side or reaching past the image.
void checkUpdateRects(const std::vector<AtlasRect>& rects, const Image& image);

// More than 256 rectangles, or two that overlap, become one rectangle of the whole image.
std::vector<AtlasRect> patchPlan(std::vector<AtlasRect> rects, const Image& image);

}  // namespace korvel
