/*
 * Draws the hub's icons from a table of simple shapes on a small grid. iconPrimitives finds an
 * icon's row and converts its shapes to canvas coordinates, and paintIcon passes the result to the
 * painter. View::iconShape joins the two with the current scale and theme. A new primitive kind
 * needs a case in widthFactor if it has a line width, and one in both switches below.
 */
#include "gui/icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/view.h"

namespace hub {
namespace {

using enum IconPrimitiveKind;

// Which of the Star's two forms a shape belongs to; every other icon's shapes are always drawn.
enum class Form : std::uint8_t { Always, Outlined, Filled };

// One primitive on the 20 x 20 grid. values: a line's ends (x0, y0, x1, y1); a triangle's
// corners (x0, y0, x1, y1, x2, y2); a circle's or dot's centre and radius (x, y, r); an arc's
// (x, y, r, from, to); a box's top-left corner and size (x, y, w, h).
struct Shape {
    IconPrimitiveKind kind;
    // Places a kind does not use are left at zero: a dot fills three of the six.
    std::array<float, 6> values;
    // The default lets table rows leave the form out; only star sets it.
    Form form = Form::Always;
};

// One icon: its shapes in drawing order.
struct IconRow {
    Icon icon;
    std::vector<Shape> shapes;
    // Read for arcs alone. Link sets 1.65; the other rows keep the default.
    float arcWidth = 1.5f;  // times canvas scale and stroke
};

// A kind's line width, times canvas scale and stroke; the solid kinds have none.
float widthFactor(IconPrimitiveKind kind, const IconRow& row) {
    switch (kind) {
        case Line:
            return 1.52f;
        case Circle:
            return 1.5f;
        case Arc:
            return row.arcWidth;
        case Outline:
            return 1.45f;
        // Triangles, dots and filled boxes end here; paintIcon passes no width for them.
        default:
            return 0.0f;
    }
}

// Builds three stacked sheets. The top one is a whole diamond, made of two triangles that share
// the edge from (0, 5) to (20, 5).
std::vector<Shape> layers() {
    std::vector<Shape> shapes = {
        {Triangle, {0, 5, 10, 0.3, 20, 5}},
        {Triangle, {0, 5, 10, 9.7, 20, 5}},
    };
    // The lower sheets show only the band that the sheet above leaves visible, two triangles on
    // the left and their mirror about x = 10 on the right. At x = 10 the diamond ends at 9.7 and
    // the next band runs from 11.6 to 14.7; the last starts at 16.6, so both gaps are 1.9.
    for (const float v : {10.0f, 15.0f}) {
        shapes.push_back({Triangle, {0, v, 3.2f, v - 1.6f, 10, v + 1.6f}});
        shapes.push_back({Triangle, {0, v, 10, v + 1.6f, 10, v + 4.7f}});
        shapes.push_back({Triangle, {20, v, 16.8f, v - 1.6f, 10, v + 1.6f}});
        shapes.push_back({Triangle, {20, v, 10, v + 1.6f, 10, v + 4.7f}});
    }
    return shapes;
}

// Ten points alternating between radius 9 and 4.8 from the top, clockwise: an outline through
// them, or ten triangles meeting at the centre.
std::vector<Shape> star() {
    // The eleventh point repeats the first, so the loops can use i + 1 without wrapping round.
    std::array<ryx::Point, 11> p{};
    for (int i = 0; i < 10; ++i) {
        // A step is 36 degrees, starting at -90, and y grows downward. Point 0 is therefore (10,
        // 1), the top tip, and point 1 is about (12.8, 6.1), an inner corner to its right.
        const double angle = (0.2 * i - 0.5) * std::numbers::pi;
        const double radius = i % 2 == 0 ? 9.0 : 4.8;
        p[i] = {static_cast<float>(10 + radius * std::cos(angle)), static_cast<float>(10 + radius * std::sin(angle))};
    }
    p[10] = p[0];
    // Both forms go into one list; iconPrimitives leaves out the one not wanted.
    std::vector<Shape> shapes;
    for (int i = 0; i < 10; ++i) shapes.push_back({Line, {p[i].x, p[i].y, p[i + 1].x, p[i + 1].y}, Form::Outlined});
    for (int i = 0; i < 10; ++i) {
        shapes.push_back({Triangle, {p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, 10, 10}, Form::Filled});
    }
    return shapes;
}

const std::vector<IconRow>& iconTable() {
    // Built on the first call and then shared. Rows may stand in any order, because the lookup
    // compares the icon. Arc angles are radians with y downward: Link's first arc, centred on (14,
    // 6) with radius 4.4, starts at -2.36, which is (10.9, 2.9), exactly where one of its lines
    // begins.
    static const std::vector<IconRow> table = {
        {Icon::Layers, layers()},
        {Icon::Grid,
         {{Outline, {2, 2, 6.4, 6.4}},
          {Outline, {2, 11.6, 6.4, 6.4}},
          {Outline, {11.6, 2, 6.4, 6.4}},
          {Outline, {11.6, 11.6, 6.4, 6.4}}}},
        {Icon::Download,
         {{Line, {10, 1, 10, 12}},
          {Line, {5, 7, 10, 12}},
          {Line, {10, 12, 15, 7}},
          {Line, {2, 12, 2, 17}},
          {Line, {2, 17, 18, 17}},
          {Line, {18, 17, 18, 12}}}},
        {Icon::Drive,
         {{Outline, {1.5, 2, 17, 6.5}},
          {Dot, {14.5, 5.25, 1.1}},
          {Outline, {1.5, 11.5, 17, 6.5}},
          {Dot, {14.5, 14.75, 1.1}}}},
        {Icon::Folder,
         {{Line, {1, 17, 1, 3.8}},
          {Line, {1, 3.8, 8, 3.8}},
          {Line, {8, 3.8, 10, 6}},
          {Line, {10, 6, 19, 6}},
          {Line, {19, 6, 19, 17}},
          {Line, {19, 17, 1, 17}},
          {Line, {1, 8.5, 19, 8.5}}}},
        {Icon::Plus, {{Line, {10, 2, 10, 18}}, {Line, {2, 10, 18, 10}}}},
        {Icon::Chevron, {{Line, {4, 7, 10, 13}}, {Line, {10, 13, 16, 7}}}},
        {Icon::Link,
         {{Arc, {14, 6, 4.4, -2.36, 0.785}},
          {Arc, {6, 14, 4.4, 0.785, 3.927}},
          {Line, {10.9, 2.9, 7.5, 6.3}},
          {Line, {17.1, 9.1, 13.7, 12.5}},
          {Line, {2.9, 10.9, 6.3, 7.5}},
          {Line, {9.1, 17.1, 12.5, 13.7}},
          {Line, {6.7, 13.3, 13.3, 6.7}}},
         1.65f},
        {Icon::Search, {{Circle, {8.4, 8.4, 6.2}}, {Line, {13, 13, 18, 18}}}},
        {Icon::Star, star()},
        {Icon::More, {{Dot, {3.5, 10, 1.6}}, {Dot, {10, 10, 1.6}}, {Dot, {16.5, 10, 1.6}}}},
        {Icon::List,
         {{Line, {7, 4, 19, 4}},
          {Dot, {2, 4, 1.3}},
          {Line, {7, 10, 19, 10}},
          {Dot, {2, 10, 1.3}},
          {Line, {7, 16, 19, 16}},
          {Dot, {2, 16, 1.3}}}},
        {Icon::GridFilled,
         {{Fill, {2, 2, 6.4, 6.4}},
          {Fill, {2, 11.6, 6.4, 6.4}},
          {Fill, {11.6, 2, 6.4, 6.4}},
          {Fill, {11.6, 11.6, 6.4, 6.4}}}},
        {Icon::Close, {{Line, {4, 4, 16, 16}}, {Line, {16, 4, 4, 16}}}},
        {Icon::ArrowRight, {{Line, {3, 10, 17, 10}}, {Line, {11, 4, 17, 10}}, {Line, {17, 10, 11, 16}}}},
        {Icon::Check, {{Line, {2, 10, 8, 16}}, {Line, {8, 16, 18, 4}}}},
        {Icon::CheckCircle, {{Circle, {10, 10, 8.5}}, {Line, {5.5, 10, 8.5, 13}}, {Line, {8.5, 13, 14.5, 7}}}},
        {Icon::Code,
         {{Line, {6, 4, 1, 10}},
          {Line, {1, 10, 6, 16}},
          {Line, {14, 4, 19, 10}},
          {Line, {19, 10, 14, 16}},
          {Line, {12, 2, 8, 18}}}},
        {Icon::Refresh, {{Arc, {10, 10, 7.4, -0.4, 5.33}}, {Line, {14.4, 4, 9, 5}}, {Line, {14.4, 4, 13.5, 0}}}},
        {Icon::Package,
         {{Line, {1.7, 5.5, 10, 1}},
          {Line, {10, 1, 18.3, 5.5}},
          {Line, {1.7, 5.5, 10, 10}},
          {Line, {10, 10, 18.3, 5.5}},
          {Line, {10, 10, 10, 19}},
          {Line, {1.7, 5.5, 1.7, 14.5}},
          {Line, {1.7, 14.5, 10, 19}},
          {Line, {18.3, 5.5, 18.3, 14.5}},
          {Line, {18.3, 14.5, 10, 19}}}},
        {Icon::Clock, {{Circle, {10, 10, 8}}, {Line, {10, 5, 10, 10}}, {Line, {10, 10, 14, 12}}}},
        {Icon::Copy, {{Outline, {6, 6, 11, 12}}, {Line, {2, 14, 2, 2}}, {Line, {2, 2, 14, 2}}}},
        {Icon::Play, {{Triangle, {5, 2, 17, 10, 5, 18}}}},
        {Icon::File, {{Outline, {4, 2, 12, 16}}, {Line, {7, 8, 13, 8}}, {Line, {7, 12, 12, 12}}}},
        {Icon::Sliders,
         {{Line, {1, 5, 4, 5}},
          {Circle, {7, 5, 2.8}},
          {Line, {10, 5, 19, 5}},
          {Line, {1, 15, 10, 15}},
          {Circle, {13, 15, 2.8}},
          {Line, {16, 15, 19, 15}}}},
        {Icon::Sort, {{Line, {2, 4, 18, 4}}, {Line, {2, 10, 13, 10}}, {Line, {2, 16, 8, 16}}}},
        {Icon::ArrowLeft, {{Line, {2, 10, 18, 10}}, {Line, {2, 10, 9, 3}}, {Line, {2, 10, 9, 17}}}},
        {Icon::Cloud,
         {{Arc, {9, 9, 5.7, 3.14159, 6.1231856}},
          {Arc, {15, 12, 4, -1.5708, 1.5707964}},
          {Arc, {4.5, 12.5, 3.5, 1.5708, 4.4610615}},
          {Line, {4.5, 16, 15, 16}}}},
        {Icon::Person, {{Circle, {10, 6, 3.6}}, {Arc, {10, 18, 6.7, 3.14159, 6.2831855}}}},
    };
    return table;
}

}  // namespace

// A convenience form that returns a new vector; the overload below refills the caller's.
std::vector<IconPrimitive> iconPrimitives(Icon icon, float centreX, float centreY, float size, bool filled,
                                          const IconMetrics& metrics) {
    std::vector<IconPrimitive> primitives;
    iconPrimitives(primitives, icon, centreX, centreY, size, filled, metrics);
    return primitives;
}

void iconPrimitives(std::vector<IconPrimitive>& primitives, Icon icon, float centreX, float centreY, float size,
                    bool filled, const IconMetrics& metrics) {
    // Cleared before the lookup, so an icon without a row yields an empty list and not the
    // previous icon's shapes. Clearing keeps the capacity for reuse.
    primitives.clear();
    const std::vector<IconRow>& table = iconTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const IconRow& entry) { return entry.icon == icon; });
    if (row == table.end()) return;
    // Grid point (10, 10) lands on the icon's centre. With size 40, centre (100, 50) and scale 1,
    // grid point (0, 5) becomes (-10 * 2 + 100, -5 * 2 + 50) = (80, 40). The centre is multiplied
    // by the scale too, so callers pass it unscaled.
    const auto point = [&](float gx, float gy) {
        return ryx::Point{((gx - 10) * size / 20 + centreX) * metrics.scale,
                          ((gy - 10) * size / 20 + centreY) * metrics.scale};
    };
    // Lengths get the same factor as points but no offset, since they have no position.
    const auto length = [&](float grid) { return grid * size / 20 * metrics.scale; };
    for (const Shape& shape : row->shapes) {
        // Drops the outlined shapes when filled and the filled ones otherwise. Shapes marked
        // Always pass either way, so the flag changes nothing for icons other than the Star.
        if (shape.form == (filled ? Form::Outlined : Form::Filled)) continue;
        const std::array<float, 6>& v = shape.values;
        IconPrimitive drawn;
        drawn.kind = shape.kind;
        // The icon's size plays no part here, so small and large icons have equally thick lines.
        drawn.width = metrics.canvasScale * widthFactor(shape.kind, *row) * metrics.stroke;
        switch (shape.kind) {
            case Line:
                drawn.points = {point(v[0], v[1]), point(v[2], v[3])};
                break;
            case Triangle:
                drawn.points = {point(v[0], v[1]), point(v[2], v[3]), point(v[4], v[5])};
                break;
            case Arc:
                drawn.from = v[3];
                drawn.to = v[4];
                // An arc shares its centre and radius with circles and dots; only the angles are
                // extra.
                [[fallthrough]];
            case Circle:
            case Dot:
                drawn.points[0] = point(v[0], v[1]);
                drawn.radius = length(v[2]);
                break;
            case Outline:
            case Fill: {
                const ryx::Point corner = point(v[0], v[1]);
                drawn.box = {corner.x, corner.y, length(v[2]), length(v[3])};
                // For boxes the radius is the rounding of the corners. It comes from the theme
                // and, unlike a circle's, does not grow with the icon.
                drawn.radius = metrics.cornerRadius * metrics.canvasScale;
                break;
            }
        }
        primitives.push_back(drawn);
    }
}

// Reads for each kind only the fields that iconPrimitives filled in for it, and paints in list
// order, so later shapes lie on top.
void paintIcon(ryx::Painter& painter, std::span<const IconPrimitive> primitives, std::uint32_t colour) {
    for (const IconPrimitive& p : primitives) {
        switch (p.kind) {
            case Line:
                painter.line(p.points[0], p.points[1], colour, p.width);
                break;
            case Circle:
                painter.circle(p.points[0], p.radius, colour, p.width);
                break;
            case Arc:
                painter.arc(p.points[0].x, p.points[0].y, p.radius, p.from, p.to, colour, p.width);
                break;
            case Outline:
                painter.strokeRoundedBox(p.box, colour, p.width, p.radius);
                break;
            case Fill:
                painter.fillBox(p.box, colour, p.radius);
                break;
            case Dot:
                painter.dot(p.points[0], p.radius, colour);
                break;
            case Triangle:
                painter.triangle(p.points[0], p.points[1], p.points[2], colour);
                break;
        }
    }
}

void View::iconShape(Icon icon, float centreX, float centreY, float size, std::uint32_t colour, bool filled) {
    const korvel::Theme& theme = canvas.theme();
    // Filled by position, so the order here must follow the fields of IconMetrics.
    const IconMetrics metrics{scale, canvas.scale(), theme.stroke, theme.radius};
    // Reused from icon to icon, so that painting icons allocates nothing once warm.
    thread_local std::vector<IconPrimitive> primitives;
    // The list is painted before the next call on this thread can overwrite it; no reference to it
    // may be kept.
    iconPrimitives(primitives, icon, centreX, centreY, size, filled, metrics);
    paintIcon(canvas.painter(), primitives, colour);
}

}  // namespace hub
