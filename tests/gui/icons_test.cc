// The hub's icons by the Ryx primitives they make: exact shapes of a few icons, the grid's
// placement and scaling across all of them, the Star's two forms, and painting into real frames.
#include "gui/icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/ryx/batch.h"
#include "tests/gui/view_fixture.h"
#include "tests/render/support/calyvane_fixture.h"

namespace hub::testing {
namespace {

using Kind = IconPrimitiveKind;

constexpr std::uint32_t kColour = 0xFF3366CCu;
constexpr float kTolerance = 1e-4f;

// Every icon value that draws something.
std::vector<Icon> allIcons() {
    std::vector<Icon> icons;
    for (std::int32_t value = 1; value <= 29; ++value) icons.push_back(static_cast<Icon>(value));
    return icons;
}

IconPrimitive line(float x0, float y0, float x1, float y1, float width) {
    IconPrimitive p;
    p.kind = Kind::Line;
    p.points = {ryx::Point{x0, y0}, ryx::Point{x1, y1}};
    p.width = width;
    return p;
}

IconPrimitive round(Kind kind, float x, float y, float radius, float width, float from = 0, float to = 0) {
    IconPrimitive p;
    p.kind = kind;
    p.points[0] = {x, y};
    p.radius = radius;
    p.width = width;
    p.from = from;
    p.to = to;
    return p;
}

IconPrimitive box(Kind kind, float x, float y, float w, float h, float radius, float width) {
    IconPrimitive p;
    p.kind = kind;
    p.box = {x, y, w, h};
    p.radius = radius;
    p.width = width;
    return p;
}

IconPrimitive triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    IconPrimitive p;
    p.kind = Kind::Triangle;
    p.points = {ryx::Point{x0, y0}, ryx::Point{x1, y1}, ryx::Point{x2, y2}};
    return p;
}

std::string describe(const IconPrimitive& p) {
    std::string text = "kind " + std::to_string(static_cast<int>(p.kind)) + " points";
    for (const ryx::Point& point : p.points)
        text += " (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
    text += " box (" + std::to_string(p.box.x) + ", " + std::to_string(p.box.y) + ", " + std::to_string(p.box.width) +
            ", " + std::to_string(p.box.height) + ") radius " + std::to_string(p.radius) + " angles " +
            std::to_string(p.from) + ".." + std::to_string(p.to) + " width " + std::to_string(p.width);
    return text;
}

bool near(float a, float b) { return std::fabs(a - b) <= kTolerance * std::max(1.0f, std::fabs(b)); }

bool same(const IconPrimitive& a, const IconPrimitive& b) {
    bool equal = a.kind == b.kind && near(a.box.x, b.box.x) && near(a.box.y, b.box.y) &&
                 near(a.box.width, b.box.width) && near(a.box.height, b.box.height) && near(a.radius, b.radius) &&
                 near(a.from, b.from) && near(a.to, b.to) && near(a.width, b.width);
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        equal = equal && near(a.points[i].x, b.points[i].x) && near(a.points[i].y, b.points[i].y);
    }
    return equal;
}

void expectPrimitives(const std::vector<IconPrimitive>& actual, const std::vector<IconPrimitive>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(same(actual[i], expected[i]))
            << "primitive " << i << "\n  got      " << describe(actual[i]) << "\n  expected " << describe(expected[i]);
    }
}

TEST(IconPrimitives, ExactShapesAtSizeAndScale) {
    const IconMetrics unit{1, 1, 1, 5};
    const IconMetrics doubled{2, 2, 1.25f, 5};  // UI and canvas scale 2, stroke 1.25
    struct Case {
        const char* name;
        std::vector<IconPrimitive> actual;
        std::vector<IconPrimitive> expected;
    };
    const Case cases[] = {
        {"Plus at size 20, scale 1",
         iconPrimitives(Icon::Plus, 100, 100, 20, false, unit),
         {line(100, 92, 100, 108, 1.52f), line(92, 100, 108, 100, 1.52f)}},
        {"Plus at size 40, scale 2",
         iconPrimitives(Icon::Plus, 100, 100, 40, false, doubled),
         {line(200, 168, 200, 232, 3.8f), line(168, 200, 232, 200, 3.8f)}},
        {"Grid outlines with the theme corner radius",
         iconPrimitives(Icon::Grid, 10, 10, 20, false, unit),
         {box(Kind::Outline, 2, 2, 6.4f, 6.4f, 5, 1.45f), box(Kind::Outline, 2, 11.6f, 6.4f, 6.4f, 5, 1.45f),
          box(Kind::Outline, 11.6f, 2, 6.4f, 6.4f, 5, 1.45f), box(Kind::Outline, 11.6f, 11.6f, 6.4f, 6.4f, 5, 1.45f)}},
        {"GridFilled at size 40, scale 2",
         iconPrimitives(Icon::GridFilled, 50, 50, 40, false, doubled),
         {box(Kind::Fill, 68, 68, 25.6f, 25.6f, 10, 0), box(Kind::Fill, 68, 106.4f, 25.6f, 25.6f, 10, 0),
          box(Kind::Fill, 106.4f, 68, 25.6f, 25.6f, 10, 0), box(Kind::Fill, 106.4f, 106.4f, 25.6f, 25.6f, 10, 0)}},
        {"Link's arcs are heavier than other arcs",
         iconPrimitives(Icon::Link, 10, 10, 20, false, unit),
         {round(Kind::Arc, 14, 6, 4.4f, 1.65f, -2.36f, 0.785f), round(Kind::Arc, 6, 14, 4.4f, 1.65f, 0.785f, 3.927f),
          line(10.9f, 2.9f, 7.5f, 6.3f, 1.52f), line(17.1f, 9.1f, 13.7f, 12.5f, 1.52f),
          line(2.9f, 10.9f, 6.3f, 7.5f, 1.52f), line(9.1f, 17.1f, 12.5f, 13.7f, 1.52f),
          line(6.7f, 13.3f, 13.3f, 6.7f, 1.52f)}},
        {"Person's circle and arc",
         iconPrimitives(Icon::Person, 10, 10, 20, false, doubled),
         {round(Kind::Circle, 20, 12, 7.2f, 3.75f), round(Kind::Arc, 20, 36, 13.4f, 3.75f, 3.14159f, 6.2831855f)}},
        {"Drive's boxes and dots at size 40",
         iconPrimitives(Icon::Drive, 0, 0, 40, false, unit),
         {box(Kind::Outline, -17, -16, 34, 13, 5, 1.45f), round(Kind::Dot, 9, -9.5f, 2.2f, 0),
          box(Kind::Outline, -17, 3, 34, 13, 5, 1.45f), round(Kind::Dot, 9, 9.5f, 2.2f, 0)}},
        {"Play is one triangle, whether filled or not",
         iconPrimitives(Icon::Play, 10, 10, 20, true, unit),
         {triangle(5, 2, 17, 10, 5, 18)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPrimitives(c.actual, c.expected);
    }
}

TEST(IconPrimitives, NoneAndValuesOutsideTheIconsDrawNothing) {
    for (const std::int32_t value : {0, 30, -1, 1000}) {
        for (const bool filled : {false, true}) {
            EXPECT_TRUE(iconPrimitives(static_cast<Icon>(value), 50, 50, 20, filled, {}).empty()) << value;
        }
    }
    EXPECT_TRUE(iconPrimitives(Icon::None, 50, 50, 20, false, {}).empty());
}

// The primitive with its used points and its box multiplied by factor and then moved by (dx, dy).
IconPrimitive mapped(IconPrimitive p, float factor, float dx, float dy) {
    const std::size_t used = p.kind == Kind::Triangle ? 3 : p.kind == Kind::Line ? 2 : 1;
    if (p.kind == Kind::Outline || p.kind == Kind::Fill) {
        p.box = {p.box.x * factor + dx, p.box.y * factor + dy, p.box.width * factor, p.box.height * factor};
    } else {
        for (std::size_t i = 0; i < used; ++i) p.points[i] = {p.points[i].x * factor + dx, p.points[i].y * factor + dy};
    }
    return p;
}

// Every icon: the centre only moves it, size and UI scale multiply its geometry, the canvas scale
// its corner radii and line widths, and stroke its line widths.
TEST(IconPrimitives, EveryIconIsPlacedAndScaledOnItsGrid) {
    const IconMetrics unit{1, 1, 1, 5};
    const IconMetrics scaled{2, 3, 1.5f, 5};
    for (const Icon icon : allIcons()) {
        SCOPED_TRACE(static_cast<int>(icon));
        const std::vector<IconPrimitive> base = iconPrimitives(icon, 0, 0, 20, false, unit);
        ASSERT_FALSE(base.empty());
        std::vector<IconPrimitive> moved, grown;
        for (const IconPrimitive& p : base) {
            moved.push_back(mapped(p, 1, 110, 60));
            // Size 40 at UI scale 2 multiplies grid lengths by 4.
            IconPrimitive bigger = mapped(p, 4, 0, 0);
            bigger.radius *= p.kind == Kind::Outline || p.kind == Kind::Fill ? 3 : 4;
            bigger.width *= 3 * 1.5f;
            grown.push_back(bigger);
        }
        expectPrimitives(iconPrimitives(icon, 110, 60, 20, false, unit), moved);
        expectPrimitives(iconPrimitives(icon, 0, 0, 40, false, scaled), grown);
    }
}

TEST(IconPrimitives, StarIsAClosedOutlineOrTenTrianglesMeetingAtTheCentre) {
    const IconMetrics unit{1, 1, 1, 5};
    const std::vector<IconPrimitive> outline = iconPrimitives(Icon::Star, 100, 100, 20, false, unit);
    const std::vector<IconPrimitive> solid = iconPrimitives(Icon::Star, 100, 100, 20, true, unit);
    ASSERT_EQ(outline.size(), 10u);
    ASSERT_EQ(solid.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const IconPrimitive& edge = outline[i];
        const IconPrimitive& next = outline[(i + 1) % 10];
        EXPECT_EQ(edge.kind, Kind::Line);
        EXPECT_FLOAT_EQ(edge.width, 1.52f);
        EXPECT_TRUE(near(edge.points[1].x, next.points[0].x) && near(edge.points[1].y, next.points[0].y));
        // Tips at radius 9, inner corners at 4.8, going clockwise from straight up.
        const float radius = std::hypot(edge.points[0].x - 100, edge.points[0].y - 100);
        EXPECT_NEAR(radius, i % 2 == 0 ? 9.0f : 4.8f, 1e-4f);
        const float angle = std::atan2(edge.points[0].y - 100, edge.points[0].x - 100);
        EXPECT_NEAR(std::remainder(angle - (0.2f * i - 0.5f) * 3.14159265f, 6.2831853f), 0.0f, 1e-4f);

        EXPECT_EQ(solid[i].kind, Kind::Triangle);
        EXPECT_TRUE(
            same(solid[i], triangle(edge.points[0].x, edge.points[0].y, edge.points[1].x, edge.points[1].y, 100, 100)))
            << describe(solid[i]);
    }
    EXPECT_TRUE(same(outline[0], line(100, 91, outline[0].points[1].x, outline[0].points[1].y, 1.52f)));
}

class IconPainting : public korvel::testing::CalyvaneFixture {
protected:
    void SetUp() override { create(4096, 1 << 20); }
};

// Each primitive becomes one item of the frame: filled boxes as Calyvane boxes, the rest as Ryx
// batches of the matching kind, width and points.
TEST_F(IconPainting, EveryIconBecomesOneFrameItemPerPrimitive) {
    const IconMetrics metrics{1.5f, 1.5f, 1, 5};
    ryx::Painter painter(instance);
    for (const Icon icon : allIcons()) {
        for (const bool filled : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(icon)) + (filled ? " filled" : " outlined"));
            const std::vector<IconPrimitive> primitives = iconPrimitives(icon, 200, 150, 24, filled, metrics);
            begin();
            paintIcon(painter, primitives, kColour);
            const CalyvaneFrame frame = end();
            ASSERT_EQ(frame.itemCount, primitives.size());
            for (std::size_t i = 0; i < primitives.size(); ++i) {
                const IconPrimitive& p = primitives[i];
                const CalyvaneItem& item = frame.items[i];
                if (p.kind == Kind::Fill) {
                    EXPECT_EQ(item.kind, CALYVANE_ITEM_BOX) << i;
                    continue;
                }
                const ryx::Batch batch = ryx::decodeBatch(frame, item);
                ASSERT_TRUE(batch.valid) << i;
                ASSERT_GT(batch.count, 0u);
                for (std::uint32_t v = 0; v < batch.count; ++v) EXPECT_EQ(batch.vertices[v].colour, kColour);
                switch (p.kind) {
                    case Kind::Line:
                    case Kind::Triangle:
                        EXPECT_EQ(batch.kind, p.kind == Kind::Line ? ryx::RYX_LINES : ryx::RYX_TRIANGLES) << i;
                        ASSERT_EQ(batch.count, p.kind == Kind::Line ? 2u : 3u);
                        for (std::uint32_t v = 0; v < batch.count; ++v) {
                            EXPECT_FLOAT_EQ(batch.originX + batch.vertices[v].x, p.points[v].x);
                            EXPECT_FLOAT_EQ(batch.originY + batch.vertices[v].y, p.points[v].y);
                        }
                        break;
                    case Kind::Dot:
                        EXPECT_EQ(batch.kind, ryx::RYX_POINTS);
                        EXPECT_FLOAT_EQ(batch.vertices[0].extra, p.radius);
                        break;
                    case Kind::Circle:
                    case Kind::Outline:
                        EXPECT_EQ(batch.kind, ryx::RYX_LOOP) << i;
                        break;
                    case Kind::Arc: {
                        EXPECT_EQ(batch.kind, ryx::RYX_STRIP) << i;
                        const ryx::Vertex& first = batch.vertices[0];
                        EXPECT_NEAR(batch.originX + first.x, p.points[0].x + p.radius * std::cos(p.from), 1e-3f);
                        EXPECT_NEAR(batch.originY + first.y, p.points[0].y + p.radius * std::sin(p.from), 1e-3f);
                        break;
                    }
                    case Kind::Fill:
                        break;
                }
                if (p.kind != Kind::Triangle && p.kind != Kind::Dot) {
                    EXPECT_FLOAT_EQ(batch.width, p.width) << i;
                }
            }
        }
    }
}

// Through the View in a UI frame: each icon reaches the mesh in its colour, inside its grid
// square at the UI scale; nothing at all for None.
TEST_F(ViewTest, IconShapePaintsEveryIconIntoTheFrameMesh) {
    view->scale = 2;
    const korvel::UiColour colour = korvel::uiColour(kColour);
    for (const Icon icon : allIcons()) {
        SCOPED_TRACE(static_cast<int>(icon));
        ui->beginFrame(400, 400, 0, 0, false);
        view->iconShape(icon, 100, 100, 20, kColour, icon == Icon::Star);
        const korvel::UiMesh& mesh = ui->buildMesh();
        ASSERT_FALSE(mesh.vertices.empty());
        for (const korvel::UiVertex& vertex : mesh.vertices) {
            EXPECT_FLOAT_EQ(vertex.r, colour.r);
            EXPECT_FLOAT_EQ(vertex.b, colour.b);
            EXPECT_GE(vertex.x, 176);
            EXPECT_LE(vertex.x, 224);
            EXPECT_GE(vertex.y, 176);
            EXPECT_LE(vertex.y, 224);
        }
    }
    ui->beginFrame(400, 400, 0, 0, false);
    view->iconShape(Icon::None, 100, 100, 20, kColour, false);
    view->iconShape(static_cast<Icon>(30), 100, 100, 20, kColour, true);
    EXPECT_TRUE(ui->buildMesh().vertices.empty());
}

}  // namespace
}  // namespace hub::testing
