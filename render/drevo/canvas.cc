/*
 * Converts text styles to pixel sizes and font keys, then hands text and pointer tests to
 * Calyvane. Measuring and drawing both build their description in textDesc, so the fitting in
 * drawText uses the same font choice as the final text. The canvas scale feeds all of these sizes,
 * so a change of scale affects the calls after it.
 */
#include "render/drevo/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "render/calyvane/calyvane_check.h"
#include "render/ryx/clip_scope.h"

namespace drevo {
namespace {

void checkLength(std::string_view text) {
    if (text.size() > INT32_MAX) throw std::length_error("Drevo string too long");
}

// The negated comparisons make a NaN size count as empty too.
bool isEmptyBox(const ryx::Box& box) { return !(box.width > 0) || !(box.height > 0); }

}  // namespace

Canvas::Canvas(CalyvaneInstance* instance, FontKeyFunction fontKey, korvel::Theme theme, float scale)
    : theme_(std::move(theme)), scale_(scale), instance_(instance), painter_(instance), fontKey_(std::move(fontKey)) {
    if (!fontKey_) throw std::invalid_argument("Invalid Drevo canvas");
    // scale_ already holds the value; this call is here for its check, so a bad scale fails
    // construction.
    setScale(scale);
}

void Canvas::setScale(float scale) {
    if (!std::isfinite(scale) || !(scale > 0)) throw std::invalid_argument("Invalid Drevo canvas");
    scale_ = scale;
}

float Canvas::pixelSize(const TextStyle& style) const {
    // Size 13.1 at scale 1.5 and theme scale 1 is 19.65 pixels, which snaps to 19.75. Snapping
    // limits how many different sizes the font-key function is asked for.
    return std::clamp(std::round(style.size * scale_ * theme_.scale * 4) / 4, 1.0f, 512.0f);
}

CalyvaneTextDesc Canvas::textDesc(std::string_view text, const TextStyle& style, std::uint32_t colour) const {
    CalyvaneTextDesc desc{};
    // Points at the caller's characters, so the text must outlive the description.
    desc.utf8 = text.data();
    desc.length = text.size();
    desc.fontKey = fontKey_(pixelSize(style), style.style);
    desc.spacing = style.tracking * scale_;
    desc.tightBounds = style.flags;
    desc.colour = colour;
    return desc;
}

float Canvas::measureText(std::string_view text, const TextStyle& style) {
    if (text.empty()) return 0;
    checkLength(text);
    const CalyvaneTextDesc desc = textDesc(text, style, 0);
    float widthAndHeight[2] = {};
    calyvane::check(calyvaneMeasureText(instance_, &desc, widthAndHeight), "Drevo");
    return widthAndHeight[0];
}

void Canvas::drawText(ryx::Box box, std::string_view text, TextStyle style, std::uint32_t colour, int align, bool fit) {
    if (isEmptyBox(box) || text.empty() || (colour >> 24) == 0) return;
    if (fit) {
        // Caps the size by the box height before measuring, so the width below belongs to the
        // capped size.
        style.size = std::min(style.size, box.height * 1.14f / (scale_ * theme_.scale));
        const float width = measureText(text, style);
        if (box.width < width) {
            // A text 100 wide in a box of 80 has tracking and size multiplied by 0.8.
            // Quarter-pixel snapping follows, so the final width can differ slightly from the box.
            style.tracking *= box.width / width;
            style.size *= box.width / width;
        }
    }
    checkLength(text);
    CalyvanePlacement placement{};
    placement.version = 1;
    placement.anchored = 0;
    placement.rect.anchor = {box.x, box.y, box.x + box.width, box.y + box.height};  // offsets when not anchored
    calyvanePointAnchor(&placement.transform);
    CalyvaneTextDesc desc = textDesc(text, style, colour);
    desc.alignX = align == 0 ? 0.0f : align == 2 ? 1.0f : 0.5f;
    desc.alignY = 0.5f;
    calyvane::check(calyvaneAddText(instance_, &placement, &desc), "Drevo");
    // Records the style after fitting, with its own copy of the string.
    if (recorder != nullptr) recorder->push_back({std::string(text), box, colour, style, ryx::clipInForce(instance_)});
}

Hit Canvas::hit(std::uint32_t id, ryx::Box box, bool ellipse) {
    if (!interactive || id == 0 || isEmptyBox(box)) return {};
    const CalyvaneHitDesc desc{id, 0, {{0, 0, 0, 0}, {box.x, box.y, box.x + box.width, box.y + box.height}}};
    CalyvaneHit result{};
    calyvane::check(
        ellipse ? calyvaneHitTestEllipse(instance_, &desc, &result) : calyvaneHitTestRect(instance_, &desc, &result),
        "Drevo");
    Hit hit;
    hit.hovered = result.hot != 0;
    hit.pressed = hit.hovered && result.pointerState == CALYVANE_POINTER_PRESSED;
    // held and released look at the active id, not at hovered, so they can be true with the
    // pointer outside the box. held also covers the press itself.
    hit.held = result.activeId == id && (hit.pressed || result.pointerState == CALYVANE_POINTER_HELD);
    hit.released = result.activeId == id && result.pointerState == CALYVANE_POINTER_RELEASED;
    hit.x = result.localX;
    hit.y = result.localY;
    // The empty-box test above keeps the divisor positive; an x of 150 in a box 100 wide gives 1.
    hit.fx = std::clamp(hit.x / box.width, 0.0f, 1.0f);
    hit.fy = std::clamp(hit.y / box.height, 0.0f, 1.0f);
    return hit;
}

}  // namespace drevo
