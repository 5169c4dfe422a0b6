// The scanline rasteriser of glyph outlines: nonzero winding, 8 sample rows a pixel, exact
// horizontal coverage, written as alpha into an RGBA image.
#pragma once

#include <vector>

#include "render/image/image.h"
#include "render/ui/glyph_outline.h"

namespace korvel {

// Fills the alpha bytes of the w x h tile at (x, y) of the image; the segments are in tile pixels.
void rasterizeGlyph(const std::vector<OutlineSegment>& segments, Image& image, int x, int y, int w, int h);

}  // namespace korvel
