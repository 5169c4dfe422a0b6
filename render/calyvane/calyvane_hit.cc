// Calyvane's hit tests of rectangles and ellipses against the one pointer, inside every open
// clip group; the first hot test of a frame takes the pointer.
#include "render/calyvane/calyvane_state.h"

namespace calyvane {
namespace {

// The right and bottom edges are excluded, so a point on an edge shared by two adjoining
// rectangles hits just one. Empty or inverted rectangles and NaN coordinates contain nothing.
bool contains(const CalyvaneRect& r, float x, float y) { return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1; }

bool insideEllipse(const CalyvaneRect& r, float x, float y) {
    const float u = 2.0f * (x - r.x0) / (r.x1 - r.x0) - 1.0f;
    const float v = 2.0f * (y - r.y0) / (r.y1 - r.y0) - 1.0f;
    return u * u + v * v <= 1.0f;
}

CalyvaneResult hitTest(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out, bool ellipse) {
    Header* h = header(instance);
    if (h->layerDepth == 0 || desc == nullptr) return CALYVANE_INVALID;
    if (out == nullptr) return CALYVANE_NULL_POINTER;
    const CalyvaneRect rect = resolveAnchor(desc->rect, parentRect(h));
    const float px = h->pointerX;
    const float py = h->pointerY;
    bool inside = contains(rect, px, py) && (!ellipse || insideEllipse(rect, px, py));
    for (uint64_t group = h->currentGroup; inside && group != 0; group = groups(h)[group - 1].parent) {
        inside = contains(groups(h)[group - 1].clip, px, py);
    }
    bool hot = false;
    // The earliest matching test in a frame wins, so targets on top must be tested first. While an
    // id is active, other ids cannot become hot.
    if (inside && !h->pointerTaken && (h->activeId == 0 || h->activeId == desc->id)) {
        hot = true;
        h->pointerTaken = 1;
        // Captures the pointer for this id until a later pointer report or a cancel clears it.
        if (h->pointerState == CALYVANE_POINTER_PRESSED) h->activeId = desc->id;
    }
    *out = CalyvaneHit{hot ? 1u : 0u, h->pointerId, h->pointerState, px,  py,
                       h->activeId,   px - rect.x0, py - rect.y0,    rect};
    return CALYVANE_OK;
}

}  // namespace

CalyvaneResult hitTestRect(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out) {
    return hitTest(instance, desc, out, false);
}

CalyvaneResult hitTestEllipse(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out) {
    return hitTest(instance, desc, out, true);
}

}  // namespace calyvane
