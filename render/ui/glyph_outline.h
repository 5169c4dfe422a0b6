// Glyph outlines as line segments in tile pixels (y down), flattened from HarfBuzz's curves.
#pragma once

#include <hb.h>

#include <memory>
#include <vector>

namespace korvel {

struct OutlinePoint {
    float x = 0, y = 0;
};

struct OutlineSegment {
    float x0, y0, x1, y1;
};

struct GlyphOutline {
    OutlinePoint origin;  // subtracted from every point
    OutlinePoint contourStart;
    OutlinePoint current;
    std::vector<OutlineSegment> segments;

    // Horizontal segments are dropped: they never cross a sample row.
    void lineTo(OutlinePoint point);
};

void flattenQuadratic(GlyphOutline& outline, OutlinePoint control, OutlinePoint end, int depth = 0);
void flattenCubic(GlyphOutline& outline, OutlinePoint control1, OutlinePoint control2, OutlinePoint end, int depth = 0);

struct HbDrawFuncsRelease {
    void operator()(hb_draw_funcs_t* funcs) const noexcept { hb_draw_funcs_destroy(funcs); }
};
using HbDrawFuncs = std::unique_ptr<hb_draw_funcs_t, HbDrawFuncsRelease>;

// Draw functions that feed a GlyphOutline (the draw data), converting 1/64 pixel y-up points.
HbDrawFuncs glyphOutlineDrawFuncs();

}  // namespace korvel
