/*
 * Keeps the scroll position in range, lets the thumb be dragged, paints it and returns the y at
 * which the content starts.
 */
#include <algorithm>

#include "gui/view.h"
#include "gui/widget_units.h"

namespace hub {

float View::paintScrollbar(float top, float contentHeight, float right) {
    clip = {192, top, width - 192, height - top};
    const float visible = height - top - 12;
    const float limit = std::max(contentHeight - visible, 0.0f);
    scroll = std::clamp(scroll, 0.0f, limit);
    // Leaves before the divisions by limit below.
    if (limit == 0) return top - scroll;

    const float x = (width + right) / 2;
    const drevo::Hit hit = canvas.hit(1, toPixels({x - 8, top, 16, visible}, scale), false);
    // With 300 visible of 900, the thumb is 100, travel 200 and limit 600, so a scroll of 300
    // paints it 100 below top.
    const float thumb = std::max(visible * visible / contentHeight, 28.0f);
    const float travel = visible - thumb;
    const bool active = hit.hovered || hit.held;
    if (active) hovered = true;
    const float pointerInTrack = pointerY - top;
    if (hit.pressed) {
        // Remembers where the thumb was gripped, so that dragging does not make it jump.
        scrollGrab = pointerInTrack - travel * scroll / limit;
        // A press beside the thumb centres the thumb on the pointer.
        if (scrollGrab < 0 || scrollGrab > thumb) scrollGrab = thumb / 2;
    }
    // In a very short track the minimum thumb leaves no travel to divide by.
    if (hit.held && travel > 0) scroll = limit * std::clamp((pointerInTrack - scrollGrab) / travel, 0.0f, 1.0f);

    const float half = active ? 3.5f : 2.0f;
    fillRounded({x - half, top + scroll * travel / limit, 2 * half, thumb}, active ? muted : canvas.theme().line, half);
    return top - scroll;
}

}  // namespace hub
