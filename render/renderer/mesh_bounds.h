// The host-side facts of a mesh upload: its largest index, and the bounding box of the vertices'
// first three floats found while the vertices are copied, four lanes at a time.
#pragma once

#include <cstdint>
#include <span>

#include "render/ui/ui_mesh.h"

namespace korvel {

// The box of a mesh upload's vertices: centre and half extent.
struct UploadBounds {
    float centre[3];
    float halfExtent[3];
};

// 0 for an empty list.
std::uint32_t largestIndex(std::span<const std::uint32_t> indices);

// Copies at least one vertex to destination (any alignment) and returns the box of their (x, y,
// clip x0), folded as std::min and std::max fold from the first vertex on, so that a NaN after
// the first vertex is passed over. One pass: the box costs next to nothing beside the copy.
UploadBounds copyWithBounds(std::span<const UiVertex> vertices, void* destination);

}  // namespace korvel
