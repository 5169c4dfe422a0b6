/*
 * Draws a button and reports its press in one call, with no button object kept between frames.
 * hitRegion registers the box with the canvas and leaves hover and tooltip on the View; button
 * then paints from the hit it gets back and returns its pressed flag. Boxes stay in UI units until
 * they are handed to the canvas.
 */
#include <algorithm>

#include "gui/view.h"
#include "gui/widget_units.h"
#include "render/ryx/colour.h"

namespace hub {

drevo::Hit View::hitRegion(ryx::Box box, std::string_view tip) {
    ++hitId;
    const drevo::Hit hit = canvas.hit(static_cast<std::uint32_t>(hitId), toPixels(box, scale), false);
    if (hit.hovered) {
        hovered = true;
        // An empty tip leaves the tooltip alone, so text set by an earlier region is not wiped.
        if (!tip.empty()) tooltip.assign(tip);
    }
    return hit;
}

bool View::button(ryx::Box box, Icon icon, std::string_view label, ButtonStyle style, std::string_view tip) {
    constexpr float radius = 5;
    const drevo::Hit hit = hitRegion(box, tip);
    const bool over = hit.hovered;
    std::uint32_t ink = foreground;
    switch (style) {
        case ButtonStyle::Normal:
        case ButtonStyle::Dropdown:
            fillRounded(box, over ? highlight : raised, radius);
            outlineBox(box, over ? canvas.theme().line : edge, radius);
            break;
        case ButtonStyle::Primary:
            fillRounded(box, over ? ryx::mix(accent, foreground, 0.24f) : accent, radius);
            ink = canvas.theme().on_accent;
            break;
        case ButtonStyle::Quiet:
            if (over) fillRounded(box, highlight, radius);
            ink = over ? foreground : muted;
            break;
        case ButtonStyle::Selected:
            fillRounded(box, highlight, radius);
            ink = accent;
            break;
    }
    // Icon slot, label and chevron slot are centred as one group.
    const float iconSlot = icon != Icon::None && !label.empty() ? 22.0f : 0.0f;
    const float chevronSlot = style == ButtonStyle::Dropdown ? 16.0f : 0.0f;
    const drevo::TextStyle textStyle{14, 1, 0, 1};
    // measureText answers in pixels, hence the division by scale. The 12 keeps 6 units free at
    // either side: a Dropdown 100 wide with icon and label leaves at most 100 - 22 - 16 - 12 = 50
    // for the label, and the group of 88 starts at box.x + 6.
    const float labelWidth =
        label.empty() ? 0.0f
                      : std::min(box.width - iconSlot - chevronSlot - 12, canvas.measureText(label, textStyle) / scale);
    const float start = box.x + box.width / 2 - (labelWidth + iconSlot + chevronSlot) / 2;
    const float middle = box.y + box.height / 2;
    if (icon != Icon::None) {
        const bool labelled = !label.empty();
        // With a label the icon sits in the group's first slot; alone it takes the middle of the
        // box.
        iconShape(icon, labelled ? start + 7 : box.x + box.width / 2, middle, labelled ? 15.0f : 16.0f, ink,
                  style == ButtonStyle::Selected);
    }
    if (!label.empty()) {
        // A label wider than its slot shrinks rather than being cut.
        canvas.drawText(toPixels({start + iconSlot, box.y, labelWidth + 2, box.height}, scale), label, textStyle, ink, 0,
                        true);
    }
    if (style == ButtonStyle::Dropdown) {
        // Continuing that example, the chevron is placed at 6 + 22 + 50 + 16 - 4 = 90, inside the
        // right edge.
        iconShape(Icon::Chevron, start + iconSlot + labelWidth + chevronSlot - 4, middle, 11, muted, false);
    }
    return hit.pressed;
}

}  // namespace hub
