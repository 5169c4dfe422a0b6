// Procedural meshes of the scene path: a grid, the unit box, and appending a transformed mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "render/renderer/math.h"

namespace korvel {

// The renderer's 48-byte vertex.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0;
    Vec4 colour;
};
static_assert(sizeof(MeshVertex) == 48);

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// Throws std::invalid_argument "Invalid grid dimensions".
Mesh gridMesh(uint32_t columns, uint32_t rows);
// Six 2 x 2 grids facing +x, -x, +y, -y, +z and -z, 0.5 out from the centre.
Mesh unitBoxMesh();
// Positions go through m with division by w, normals through its inverse transpose.
void appendTransformed(Mesh& mesh, const Mesh& source, const Mat4& m, Vec4 colourFactor);

}  // namespace korvel
