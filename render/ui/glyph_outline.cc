/*
 * Collects a glyph's contours as straight segments from HarfBuzz's drawing callbacks. Each
 * callback converts its points to tile pixels first, so flattening tolerances are in pixels;
 * curves are halved until nearly flat and then end in GlyphOutline::lineTo, as straight lines do.
 * The outline's current point links one call to the next, so the callbacks depend on arriving in
 * drawing order.
 */
#include "render/ui/glyph_outline.h"

#include <algorithm>
#include <cmath>

namespace korvel {
namespace {

// Bounds the halving: a curve becomes at most 2^10 = 1024 lines, however large it is.
constexpr int kMaxDepth = 10;

OutlinePoint half(OutlinePoint a, OutlinePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The largest second difference of three points on either axis: how far they bend.
float bend(OutlinePoint a, OutlinePoint b, OutlinePoint c) {
    // For (0, 0), (1, 1), (2, 0) this is 2, from the y axis. A quadratic's midpoint lies a quarter
    // of this value from its chord on that axis.
    return std::max(std::fabs(a.x - 2 * b.x + c.x), std::fabs(a.y - 2 * b.y + c.y));
}

OutlinePoint toTile(const GlyphOutline& outline, float x, float y) {
    // The origin is in y-down pixels, so y is flipped before it is subtracted. The point (640,
    // 320) with origin (2, -8) lands at (8, 3).
    return {x / 64 - outline.origin.x, -y / 64 - outline.origin.y};
}

GlyphOutline& outlineOf(void* data) { return *static_cast<GlyphOutline*>(data); }

void moveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    GlyphOutline& outline = outlineOf(data);
    outline.contourStart = outline.current = toTile(outline, x, y);
}

void lineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    GlyphOutline& outline = outlineOf(data);
    outline.lineTo(toTile(outline, x, y));
}

void quadraticTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
    GlyphOutline& outline = outlineOf(data);
    flattenQuadratic(outline, toTile(outline, cx, cy), toTile(outline, x, y));
}

void cubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*) {
    GlyphOutline& outline = outlineOf(data);
    flattenCubic(outline, toTile(outline, c1x, c1y), toTile(outline, c2x, c2y), toTile(outline, x, y));
}

void closePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
    GlyphOutline& outline = outlineOf(data);
    // Returns to the contour's start, since the rasterizer's winding count only balances on closed
    // contours.
    outline.lineTo(outline.contourStart);
}

}  // namespace

void GlyphOutline::lineTo(OutlinePoint point) {
    if (point.y != current.y) segments.push_back({current.x, current.y, point.x, point.y});
    // Moves on even when the segment was dropped, or the next one would start from the wrong
    // point.
    current = point;
}

void flattenQuadratic(GlyphOutline& outline, OutlinePoint control, OutlinePoint end, int depth) {
    OutlinePoint start = outline.current;
    // Each halving divides the bend by four. A bend of 2 goes to 0.5, 0.125 and 0.03125, so it is
    // split three times into eight lines.
    while (depth < kMaxDepth && bend(start, control, end) >= 0.125f) {
        const OutlinePoint m1 = half(start, control);
        const OutlinePoint m2 = half(control, end);
        const OutlinePoint mid = half(m1, m2);
        ++depth;
        // The first half recurses and the second continues in the loop, which emits the lines in
        // curve order. The recursion ends with the outline's current point at mid, just where the
        // second half starts.
        flattenQuadratic(outline, m1, mid, depth);
        start = mid;
        control = m2;
    }
    outline.lineTo(end);
}

void flattenCubic(GlyphOutline& outline, OutlinePoint control1, OutlinePoint control2, OutlinePoint end, int depth) {
    OutlinePoint start = outline.current;
    // A cubic has two bends, one for each three neighbouring points, and both must be small;
    // testing one would miss a curve that turns only at its other end.
    while (depth < kMaxDepth && std::max(bend(start, control1, control2), bend(control1, control2, end)) >= 0.06f) {
        const OutlinePoint a = half(start, control1);
        const OutlinePoint b = half(control1, control2);
        const OutlinePoint c = half(control2, end);
        const OutlinePoint ab = half(a, b);
        const OutlinePoint bc = half(b, c);
        const OutlinePoint mid = half(ab, bc);
        ++depth;
        flattenCubic(outline, a, ab, mid, depth);
        start = mid;
        control1 = bc;
        control2 = c;
    }
    outline.lineTo(end);
}

HbDrawFuncs glyphOutlineDrawFuncs() {
    HbDrawFuncs funcs(hb_draw_funcs_create());
    hb_draw_funcs_set_move_to_func(funcs.get(), moveTo, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(funcs.get(), lineTo, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(funcs.get(), quadraticTo, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(funcs.get(), cubicTo, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(funcs.get(), closePath, nullptr, nullptr);
    // Once immutable, the object ignores further setters, so all callbacks are set before this.
    hb_draw_funcs_make_immutable(funcs.get());
    return funcs;
}

}  // namespace korvel
