// The hub's vector icons as Ryx primitives in framebuffer pixels: each icon's shapes on its
// 20 x 20 grid, placed on a centre, scaled to a size and given their line widths.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gui/records.h"
#include "render/ryx/box.h"
#include "render/ryx/painter.h"

namespace hub {

// Line, Circle, Arc and Outline are stroked with a width; Fill, Dot and Triangle are solid.
enum class IconPrimitiveKind : std::uint8_t { Line, Circle, Arc, Outline, Fill, Dot, Triangle };

// One primitive, in pixels. points: a line's two ends, a triangle's corners, or the centre of a
// circle, arc or dot. radius: of a circle, arc or dot, or a box's corners.
struct IconPrimitive {
    IconPrimitiveKind kind = IconPrimitiveKind::Line;
    std::array<ryx::Point, 3> points{};
    ryx::Box box{};  // Outline and Fill
    float radius = 0;
    float from = 0, to = 0;  // an arc's angles in radians, clockwise on screen
    float width = 0;         // the stroked kinds' line width
};

// What turns grid units into pixels: the UI scale, the canvas scale, and the theme's stroke and
// corner radius.
struct IconMetrics {
    float scale = 1;
    float canvasScale = 1;
    float stroke = 1;
    float cornerRadius = 0;
};

// The icon's primitives, in drawing order, for a centre and size in UI units; filled chooses the
// Star's solid form. None and values outside the icons give none.
std::vector<IconPrimitive> iconPrimitives(Icon icon, float centreX, float centreY, float size, bool filled,
                                          const IconMetrics& metrics);
// The same into the caller's vector, which is cleared first.
void iconPrimitives(std::vector<IconPrimitive>& primitives, Icon icon, float centreX, float centreY, float size,
                    bool filled, const IconMetrics& metrics);

// Paints the primitives in one colour.
void paintIcon(ryx::Painter& painter, std::span<const IconPrimitive> primitives, std::uint32_t colour);

}  // namespace hub
