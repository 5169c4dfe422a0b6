/*
 * Checks the mesh builders and the appending of one mesh to another purely on the CPU, with no
 * renderer or device. The grid tests fix the exact vertex and index order, while the box test
 * checks only geometric properties, so its faces may come in any order. The append test grows a
 * grid in place, and its expected values depend on the four vertices already there.
 */
#include "render/scene/procedural_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel {
namespace {

TEST(ProceduralMeshTest, ATwoByTwoGridIsOneQuadFacingUp) {
    const Mesh grid = gridMesh(2, 2);
    ASSERT_EQ(grid.vertices.size(), 4u);
    // The first triangle goes from vertex 0 along +z to 2 and along +x to 1; z cross x is +y, so
    // it faces up.
    EXPECT_EQ(grid.indices, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
    const float positions[4][3] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const MeshVertex& v = grid.vertices[i];
        EXPECT_EQ(v.position.x, positions[i][0]) << i;
        EXPECT_EQ(v.position.z, positions[i][2]) << i;
        EXPECT_EQ(v.position.y, 0);
        EXPECT_EQ(v.normal.y, 1);
        EXPECT_EQ(v.u, positions[i][0] + 0.5f);
        EXPECT_EQ(v.v, positions[i][2] + 0.5f);
        EXPECT_EQ(v.colour.w, 1);
    }
}

TEST(ProceduralMeshTest, GridVerticesGoInRowOrderWithTwoTrianglesPerCell) {
    // Three vertices along x and two along z: the index is row x 3 + column, so vertex 3 starts
    // the second row.
    const Mesh grid = gridMesh(3, 2);
    ASSERT_EQ(grid.vertices.size(), 6u);
    EXPECT_EQ(grid.vertices[1].position.x, 0);
    EXPECT_EQ(grid.vertices[1].u, 0.5f);
    EXPECT_EQ(grid.vertices[3].v, 1);
    // Cell 0 gives 0,3,1 and 1,3,4; cell 1 is the same pattern moved on by one.
    EXPECT_EQ(grid.indices, (std::vector<uint32_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
}

TEST(ProceduralMeshTest, GridDimensionsOutsideTheLimitsAreRefused) {
    // Covers a side below 2 and too many vertices: 4000 x 4001 is 16,004,000. The last pair
    // multiplies to 2^32, which wraps to 0 in 32 bits and would look small to a check done in that
    // width.
    const uint32_t invalid[][2] = {{1, 2}, {2, 1}, {0, 0}, {4000, 4001}, {65536, 65536}};
    for (const auto& d : invalid) {
        try {
            gridMesh(d[0], d[1]);
            ADD_FAILURE() << d[0] << " x " << d[1];
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid grid dimensions");
        }
    }
}

TEST(ProceduralMeshTest, TheUnitBoxHasSixOutwardFacesHalfAUnitOut) {
    const Mesh box = unitBoxMesh();
    ASSERT_EQ(box.vertices.size(), 24u);
    ASSERT_EQ(box.indices.size(), 36u);
    Vec3 normalSum;
    for (const MeshVertex& v : box.vertices) {
        EXPECT_NEAR(dot(v.normal, v.normal), 1, 1e-6f);
        // Every corner lies half a unit out along its own normal, which an inward normal would
        // turn into -0.5.
        EXPECT_NEAR(dot(v.position, v.normal), 0.5f, 1e-6f);
        for (const float c : {v.position.x, v.position.y, v.position.z}) EXPECT_NEAR(std::fabs(c), 0.5f, 1e-6f);
        normalSum = normalSum + v.normal;
    }
    // Normals of opposite faces cancel only if each direction has as many vertices as its
    // opposite.
    EXPECT_NEAR(dot(normalSum, normalSum), 0, 1e-6f);
    for (std::size_t i = 0; i < box.indices.size(); i += 3) {
        const MeshVertex& a = box.vertices[box.indices[i]];
        const MeshVertex& b = box.vertices[box.indices[i + 1]];
        const MeshVertex& c = box.vertices[box.indices[i + 2]];
        // The same winding as the grid: the face normal points out of the box.
        EXPECT_GT(dot(cross(b.position - a.position, c.position - a.position), a.normal), 0) << i;
    }
}

TEST(ProceduralMeshTest, AppendedVerticesAreTransformedAndIndicesOffset) {
    Mesh mesh = gridMesh(2, 2);
    Mesh source;
    source.vertices.push_back({{1, 1, 0}, {std::sqrt(0.5f), std::sqrt(0.5f), 0}, 0.25f, 0.75f, {1, 0.5f, 0.2f, 1}});
    source.indices = {0, 0, 0};
    // Scales x by 2, then w by 2: positions are divided back by w.
    Mat4 m = Mat4::identity();
    m.at(0, 0) = 4;
    m.at(1, 1) = 2;
    m.at(2, 2) = 2;
    m.at(3, 3) = 2;
    appendTransformed(mesh, source, m, {0.5f, 0.5f, 0.5f, 0.25f});
    ASSERT_EQ(mesh.vertices.size(), 5u);
    // The grid already holds 4 vertices, so the source's index 0 becomes 4.
    EXPECT_EQ((std::vector<uint32_t>(mesh.indices.end() - 3, mesh.indices.end())), (std::vector<uint32_t>{4, 4, 4}));
    const MeshVertex& v = mesh.vertices[4];
    // The point (1, 1, 0) becomes (4, 2, 0) with w = 2, hence (2, 1, 0).
    EXPECT_FLOAT_EQ(v.position.x, 2);
    EXPECT_FLOAT_EQ(v.position.y, 1);
    // The inverse transpose halves x against y: (0.5, 1, 0) normalised.
    EXPECT_NEAR(v.normal.x, 1 / std::sqrt(5.0f), 1e-6f);
    EXPECT_NEAR(v.normal.y, 2 / std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(v.u, 0.25f);
    // Vertex colour times tint, per channel: 1 x 0.5, 0.5 x 0.5, and alpha 1 x 0.25.
    EXPECT_FLOAT_EQ(v.colour.x, 0.5f);
    EXPECT_FLOAT_EQ(v.colour.y, 0.25f);
    EXPECT_FLOAT_EQ(v.colour.w, 0.25f);

    Mat4 flat = Mat4::identity();
    // This matrix has no inverse, so no normal can be derived from it. The result must be a zero
    // vector; a NaN would fail the comparison below.
    flat.at(1, 1) = 0;
    appendTransformed(mesh, source, flat, {1, 1, 1, 1});
    // Taken anew from the mesh, because the second append may have moved the vertices and left v
    // dangling.
    const MeshVertex& flattened = mesh.vertices.back();
    EXPECT_EQ(flattened.position.y, 0);
    EXPECT_EQ(dot(flattened.normal, flattened.normal), 0);
}

}  // namespace
}  // namespace korvel
