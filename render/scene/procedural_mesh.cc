/*
 * Builds indexed triangle meshes on the CPU. The grid is the basic shape, and the box is made by
 * appending six turned copies of a 2 x 2 grid. Appending moves the source's vertices through a
 * matrix and shifts its indices past those already there, so several shapes can share one mesh.
 */
#include "render/scene/procedural_mesh.h"

#include <stdexcept>

namespace korvel {

// Columns and rows count vertices, not cells. The grid is a 1 x 1 square in the plane y = 0,
// centred on the origin.
Mesh gridMesh(uint32_t columns, uint32_t rows) {
    // Two per side is the least that keeps the divisions by columns - 1 and rows - 1 from dividing
    // by zero. The product is taken in 64 bits, as 65536 x 65536 would wrap to 0 in 32.
    if (columns < 2 || rows < 2 || uint64_t{columns} * rows > 16'000'000)
        throw std::invalid_argument("Invalid grid dimensions");
    Mesh mesh;
    mesh.vertices.reserve(std::size_t{columns} * rows);
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(columns - 1);
            const float v = static_cast<float>(i) / static_cast<float>(rows - 1);
            mesh.vertices.push_back({{u - 0.5f, 0, v - 0.5f}, {0, 1, 0}, u, v, {1, 1, 1, 1}});
        }
    mesh.indices.reserve(std::size_t{columns - 1} * (rows - 1) * 6);
    for (uint32_t i = 1; i < rows; ++i)
        for (uint32_t j = 1; j < columns; ++j) {
            // With 3 columns, i = 1 and j = 2 give a = 1, b = 4, c = 2, d = 5, so triangles 1 4 2
            // and 2 4 5, both counter-clockwise seen from +y.
            const uint32_t a = (i - 1) * columns + (j - 1), b = i * columns + (j - 1);
            const uint32_t c = (i - 1) * columns + j, d = i * columns + j;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, c, b, d});
        }
    return mesh;
}

// Faces share no vertices, so each keeps its own flat normal: 24 vertices and 36 indices. Every
// turn is a pure rotation, which keeps the winding facing outwards.
Mesh unitBoxMesh() {
    // Each face turns the grid's +y normal onto its direction and moves it out by 0.5.
    static constexpr float kFaces[6][9] = {
        // columns of the turn: where x, y and z of the grid go
        {0, -1, 0, 1, 0, 0, 0, 0, 1},   // +x
        {0, 1, 0, -1, 0, 0, 0, 0, 1},   // -x
        {1, 0, 0, 0, 1, 0, 0, 0, 1},    // +y
        {1, 0, 0, 0, -1, 0, 0, 0, -1},  // -y
        {1, 0, 0, 0, 0, 1, 0, -1, 0},   // +z
        {1, 0, 0, 0, 0, -1, 0, 1, 0},   // -z
    };
    const Mesh face = gridMesh(2, 2);
    Mesh box;
    for (const auto& turn : kFaces) {
        Mat4 m = Mat4::identity();
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) m.at(row, column) = turn[3 * column + row];
        // The face's normal is the turned y axis.
        for (int row = 0; row < 3; ++row) m.at(row, 3) = 0.5f * turn[3 + row];
        appendTransformed(box, face, m, {1, 1, 1, 1});
    }
    return box;
}

// The mesh and source must be different objects, since one grows while the other is walked.
void appendTransformed(Mesh& mesh, const Mesh& source, const Mat4& m, Vec4 colourFactor) {
    // A singular matrix has no inverse transpose; its normals are degenerate and become zero.
    Mat4 normalMatrix;
    try {
        normalMatrix = transpose(inverse(m));
    } catch (const std::domain_error&) {
    }
    // Taken before any vertex is added: with 8 vertices present, source index 3 becomes 11.
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.reserve(mesh.vertices.size() + source.vertices.size());
    for (MeshVertex vertex : source.vertices) {
        const Vec4 p = transform(m, {vertex.position.x, vertex.position.y, vertex.position.z, 1});
        vertex.position = {p.x / p.w, p.y / p.w, p.z / p.w};
        const Vec4 n = transform(normalMatrix, {vertex.normal.x, vertex.normal.y, vertex.normal.z, 0});
        vertex.normal = normalize({n.x, n.y, n.z});
        vertex.colour = {vertex.colour.x * colourFactor.x, vertex.colour.y * colourFactor.y,
                         vertex.colour.z * colourFactor.z, vertex.colour.w * colourFactor.w};
        mesh.vertices.push_back(vertex);
    }
    mesh.indices.reserve(mesh.indices.size() + source.indices.size());
    for (const uint32_t index : source.indices) mesh.indices.push_back(base + index);
}

}  // namespace korvel
