/*
 * Checks the triangles that strokePath and roundedRect append to a UiMesh. A batch of points, with
 * an origin, a width and a kind, becomes quads, joined strips, discs or plain triangles; a box
 * item becomes a quad or a fan with a fading rim. The tests count vertices and indices first, then
 * pin down positions, colours and coordinates for chosen shapes. Degenerate input, such as
 * repeated points, U-turns and sizes that are not finite, must yield no NaN.
 */
#include "render/ui/ui_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/ui/ui_mesh.h"

namespace korvel {
namespace {

// Box vertices carry this point as their texture coordinate. Line and point vertices hold stroke
// coordinates in u and v instead.
constexpr UiTexel kWhite{0.002f, 0.004f};

// The batch borrows the vector's memory, so the vector must outlive it. The origin is not zero, so
// a mesh that left it out would show wrong positions.
ryx::Batch batchOf(std::uint32_t kind, const std::vector<ryx::Vertex>& vertices, float width) {
    ryx::Batch batch;
    batch.kind = kind;
    batch.width = width;
    batch.originX = 100;
    batch.originY = 200;
    batch.vertices = vertices.data();
    batch.count = static_cast<std::uint32_t>(vertices.size());
    batch.valid = true;
    return batch;
}

// Strips and loops make two vertices per point and two triangles per segment; the loop's closing
// segment brings 4 points to 4 segments and 8 triangles. Separate lines share nothing and take 4
// vertices each. Of the three points one is drawn: the second has size 0 and the third has alpha
// 0.
TEST(UiStrokeTest, VertexAndTriangleCountsPerKind) {
    const std::uint32_t red = 0xFF0000FF;
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::vector<ryx::Vertex> vertices;
        std::size_t vertexCount, triangleCount;
    } cases[] = {
        {"loop of 4", ryx::RYX_LOOP, {{0, 0, red, 0}, {10, 0, red, 0}, {10, 10, red, 0}, {0, 10, red, 0}}, 8, 8},
        {"strip of 2", ryx::RYX_STRIP, {{0, 0, red, 0}, {10, 0, red, 0}}, 4, 2},
        {"strip of 3", ryx::RYX_STRIP, {{0, 0, red, 0}, {10, 0, red, 0}, {10, 10, red, 0}}, 6, 4},
        {"two lines", ryx::RYX_LINES, {{0, 0, red, 0}, {10, 0, red, 0}, {0, 5, red, 0}, {0, 9, red, 0}}, 8, 4},
        {"one triangle", ryx::RYX_TRIANGLES, {{0, 0, red, 0}, {10, 0, red, 0}, {0, 10, red, 0}}, 3, 1},
        {"points", ryx::RYX_POINTS, {{0, 0, red, 3}, {5, 5, red, 0}, {9, 9, 0x00FFFFFF, 3}}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiMesh mesh;
        strokePath(mesh, batchOf(c.kind, c.vertices, 2), kWhite);
        EXPECT_EQ(mesh.vertices.size(), c.vertexCount);
        EXPECT_EQ(mesh.indices.size(), 3 * c.triangleCount);
        for (std::uint32_t index : mesh.indices) EXPECT_LT(index, mesh.vertices.size());
    }
}

// The mesh keeps each triangle's vertices in batch order, whatever order the compiler evaluates
// call arguments in.
TEST(UiStrokeTest, TriangleVerticesKeepTheBatchOrder) {
    // The second triangle lies apart from the first, so a vertex that changed place shows in its
    // position. The origin is added to each: (10, 0) lands on (110, 200).
    const std::vector<ryx::Vertex> vertices{{0, 0, 0xFF0000FF, 0},   {10, 0, 0xFF00FF00, 0},  {0, 10, 0xFFFF0000, 0},
                                            {20, 20, 0xFFFFFFFF, 0}, {30, 20, 0xFFFFFFFF, 0}, {20, 30, 0xFFFFFFFF, 0}};
    UiMesh mesh;
    strokePath(mesh, batchOf(ryx::RYX_TRIANGLES, vertices, 1), kWhite);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    const float expected[6][2] = {{100, 200}, {110, 200}, {100, 210}, {120, 220}, {130, 220}, {120, 230}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(mesh.vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(mesh.vertices[i].y, expected[i][1]) << i;
    }
    // Colours keep red in the lowest byte: 0xFF0000FF is opaque red and 0xFF00FF00 opaque green.
    EXPECT_FLOAT_EQ(mesh.vertices[0].r, 1);
    EXPECT_FLOAT_EQ(mesh.vertices[1].g, 1);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(UiStrokeTest, AnInvalidBatchDrawsNothing) {
    const std::vector<ryx::Vertex> vertices{{0, 0, 0xFFFFFFFF, 0}, {10, 0, 0xFFFFFFFF, 0}};
    ryx::Batch batch = batchOf(ryx::RYX_STRIP, vertices, 2);
    // The points and width would draw a normal line, so the flag alone has to stop it.
    batch.valid = false;
    UiMesh mesh;
    strokePath(mesh, batch, kWhite);
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(UiStrokeTest, LinesAreButtEndedWithStrokeCoordinates) {
    const std::vector<ryx::Vertex> vertices{{0, 0, 0x80FF0000, 0}, {10, 0, 0x80FF0000, 0}};
    UiMesh mesh;
    strokePath(mesh, batchOf(ryx::RYX_LINES, vertices, 3), kWhite);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // Half width (3 + 1) / 2 = 2 on either side, from the batch origin; no extension past the ends.
    const float expected[4][4] = {{100, 198, -3, 3}, {100, 202, -1, 3}, {110, 198, -3, 3}, {110, 202, -1, 3}};
    for (int i = 0; i < 4; ++i) {
        const UiVertex& v = mesh.vertices[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        // Across the stroke u goes from -3 on one edge to -1 on the other, which puts the centre
        // line at -2. In v stands the width asked for, 3, not the drawn 4.
        EXPECT_FLOAT_EQ(v.u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v.b, 1);
        // The top byte 0x80 is 128 of 255.
        EXPECT_NEAR(v.a, 128.0 / 255, 1e-6);
        EXPECT_EQ(v.clipX1, 0);
    }
}

TEST(UiStrokeTest, RightAngleJoinsSitOnTheDiagonalAndUTurnsTakeTheSecondNormal) {
    const std::vector<ryx::Vertex> corner{{0, 0, 0xFFFFFFFF, 0}, {10, 0, 0xFFFFFFFF, 0}, {10, 10, 0xFFFFFFFF, 0}};
    UiMesh mesh;
    strokePath(mesh, batchOf(ryx::RYX_STRIP, corner, 1), kWhite);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    const float h = 1;  // (1 + 1) / 2
    // Each point of a strip adds a pair of vertices, so 2 and 3 belong to the corner at (10, 0),
    // which the origin moves to (110, 200).
    const UiVertex& left = mesh.vertices[2];
    const UiVertex& right = mesh.vertices[3];
    // The join is lengthened to keep both segments at full width: at a right angle the offset is 1
    // * sqrt(2), about 1.414, one pixel along each axis.
    EXPECT_NEAR(std::hypot(left.x - 110, left.y - 200), h * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(std::hypot(right.x - 110, right.y - 200), h * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(left.x - 110, -(left.y - 200), 1e-5);  // on the diagonal
    // Opposite normals add up to zero and leave no direction between them, so the second one is
    // taken.
    const StrokeVector back = miterNormal({0, 1}, {0, -1});
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, -1);
    // Two equal points have length 0; dividing by it would spread NaN through the mesh.
    const StrokeVector none = segmentNormal({3, 3}, {3, 3});
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(UiStrokeTest, PointsAreDiscQuads) {
    const std::vector<ryx::Vertex> point{{5, 5, 0xFFFFFFFF, 2}};
    UiMesh mesh;
    strokePath(mesh, batchOf(ryx::RYX_POINTS, point, 0), kWhite);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The centre is (105, 205) and the quad reaches 2.5 to each side, the point's size 2 plus half
    // a pixel. The batch width of 0 plays no part.
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 102.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[3].y, 207.5f);
    // Both u and v go from -3 to -1 over the quad, so the disc's centre is at (-2, -2).
    EXPECT_FLOAT_EQ(mesh.vertices[0].u, -3);
    EXPECT_FLOAT_EQ(mesh.vertices[0].v, -3);
    EXPECT_FLOAT_EQ(mesh.vertices[3].u, -1);
    EXPECT_FLOAT_EQ(mesh.vertices[3].v, -1);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
}

// A rounded box has one centre vertex and, at each rim position, an inner and an outer vertex.
// Radius 8 gives 2 * sqrt(8) = 5.66, so 6 segments or 7 positions a corner: 1 + 4 * 7 * 2 = 57
// vertices and 4 * 7 * 3 = 84 triangles. Radius 100 is cut to 20, half the short side, which gives
// 10 positions. Radius 0.5 is drawn as a plain quad.
TEST(UiMeshTest, RoundedBoxesFadeOverOnePixel) {
    struct Case {
        float radius;
        std::size_t vertices, triangles;
    } cases[] = {{8, 57, 84}, {0.5f, 4, 2}, {0, 4, 2}, {100, 1 + 4 * 10 * 2, 4 * 10 * 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        CalyvaneItem item{};
        item.kind = CALYVANE_ITEM_BOX;
        item.rect = {10, 20, 110, 60};
        item.box.radii[0] = c.radius;
        item.box.colour = 0xFF00FF00;
        UiMesh mesh;
        mesh.roundedRect(item, kWhite);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.indices.size(), 3 * c.triangles);
        for (const UiVertex& v : mesh.vertices) {
            EXPECT_EQ(v.u, kWhite.u);
            // The fade works on alpha, so the outer vertices keep the full colour.
            EXPECT_EQ(v.g, 1);
        }
    }
    CalyvaneItem item{};
    item.rect = {10, 20, 110, 60};
    item.box.radii[0] = 8;
    item.box.colour = 0xFFFFFFFF;
    UiMesh mesh;
    mesh.roundedRect(item, kWhite);
    // Top right corner, first rim position: straight above its centre (102, 28).
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 60);
    EXPECT_NEAR(mesh.vertices[1].x, 102, 1e-4);
    // The rim straddles the true edge at y = 20: opaque half a pixel inside, transparent half a
    // pixel outside.
    EXPECT_NEAR(mesh.vertices[1].y, 20.5, 1e-4);
    EXPECT_EQ(mesh.vertices[1].a, 1);
    EXPECT_NEAR(mesh.vertices[2].y, 19.5, 1e-4);
    EXPECT_EQ(mesh.vertices[2].a, 0);
}

// A rectangle with a NaN or infinite edge draws nothing, while a huge finite one is still drawn.
// An infinite radius is cut to half the short side like any large one.
TEST(UiMeshTest, RoundedBoxesOfExtremeSizes) {
    const float inf = INFINITY;
    const float nan = NAN;
    struct Case {
        const char* name;
        CalyvaneRect rect;
        float radius;
        std::size_t vertices;
    } cases[] = {
        // 2 * sqrt(5e29) is far past what an int holds; the corners still get the 32-segment cap.
        {"huge box", {0, 0, 1e30f, 1e30f}, 1e30f, 1 + 4 * 33 * 2},
        {"NaN corner", {nan, 0, 10, 10}, 3, 0},
        {"NaN size, square corners", {0, 0, 10, nan}, 0, 0},
        {"infinite width", {0, 0, inf, 10}, 3, 0},
        {"infinite left edge", {-inf, 0, 10, 10}, 0, 0},
        // A radius that is no number gives square corners, not the roundest box.
        {"NaN radius", {10, 20, 110, 60}, nan, 4},
        {"infinite radius", {10, 20, 110, 60}, inf, 1 + 4 * 10 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalyvaneItem item{};
        item.kind = CALYVANE_ITEM_BOX;
        item.rect = c.rect;
        item.box.radii[0] = c.radius;
        item.box.colour = 0xFFFFFFFF;
        UiMesh mesh;
        mesh.roundedRect(item, kWhite);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        for (const UiVertex& v : mesh.vertices) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    }
}

}  // namespace
}  // namespace korvel
