// drevo::Canvas: how the View draws text and tests the pointer. Text styles in UI units become
// pixel sizes and font keys; text is placed in a box with an alignment and an optional fit;
// Calyvane hit tests become press, hold and release flags for an item id.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/calyvane/calyvane.h"
#include "render/ryx/box.h"
#include "render/ryx/painter.h"
#include "render/ui/theme.h"

namespace drevo {

struct TextStyle {
    float size = 0;           // UI units
    std::uint32_t style = 0;  // handed to the font-key function: bit 0 emphasis
    float tracking = 0;       // letter spacing, UI units
    std::uint8_t flags = 0;   // nonzero: measure and align by the glyphs' visible extent
};
static_assert(sizeof(TextStyle) == 16);

struct Hit {
    bool hovered = false, pressed = false, held = false, released = false;
    float x = 0, y = 0;    // pointer relative to the box's top-left corner, pixels
    float fx = 0, fy = 0;  // x / width and y / height, clamped to [0, 1]
};

// One text as drawn, in pixels, with the clip in force (none: unclipped).
struct DrawnText {
    std::string text;
    ryx::Box box;
    std::uint32_t colour;
    TextStyle style;
    std::optional<ryx::Box> clip;
};

using FontKeyFunction = std::function<std::uint32_t(float px, std::uint32_t style)>;

class Canvas {
public:
    Canvas(CalyvaneInstance* instance, FontKeyFunction fontKey, korvel::Theme theme, float scale);

    const korvel::Theme& theme() const { return theme_; }
    float scale() const { return scale_; }
    // The window's UI scale can change between frames; the same rule as the constructor's.
    void setScale(float scale);
    ryx::Painter& painter() { return painter_; }

    // The style's pixel size: snapped to quarter pixels, within [1, 512].
    float pixelSize(const TextStyle& style) const;
    float measureText(std::string_view text, const TextStyle& style);
    // align 0 left, 2 right, anything else centred; always centred vertically.
    void drawText(ryx::Box box, std::string_view text, TextStyle style, std::uint32_t colour, int align, bool fit);
    Hit hit(std::uint32_t id, ryx::Box box, bool ellipse);

    // While false every hit test answers nothing; the View sets it each frame.
    bool interactive = true;
    // While set, every text drawn is also appended here.
    std::vector<DrawnText>* recorder = nullptr;

private:
    CalyvaneTextDesc textDesc(std::string_view text, const TextStyle& style, std::uint32_t colour) const;

    korvel::Theme theme_;
    float scale_;
    CalyvaneInstance* instance_;
    ryx::Painter painter_;
    FontKeyFunction fontKey_;
};

}  // namespace drevo
