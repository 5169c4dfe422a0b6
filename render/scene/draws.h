// A frame's draws: which views see each item, the skin palettes they need, and the batches of
// instances the passes draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/scene/records.h"

namespace korvel {

// Throws std::invalid_argument "Mesh and skin palette are incompatible" unless a mesh with joint
// weights comes with a palette of at least its joint count, and a palette only with such a mesh.
void checkSkinPalette(const DrawItem& item, const MeshBounds& mesh);

// Throws std::length_error "Visible skin palettes exceed the GPU storage binding size" when the
// joints do not fit the device's storage range.
void checkPaletteJoints(uint64_t joints, const SceneLimits& limits);

// A capture draw's instance index: view slot bits 0-1 in bits 0-1 and bit 2 in bit 31, the palette
// base in bits 2-30. Throws std::length_error "Capture palette index overflow" above 2^29 - 1.
uint32_t captureInstanceIndex(uint32_t viewSlot, uint32_t paletteBase);

// Whether the transform turns the winding over (its 3 x 3 part has a negative determinant).
bool isMirrored(const Mat4& transform);

// The item's instance record with the given index.
Instance drawInstance(const DrawItem& item, uint32_t index);

// Bytes between two outline colours in their uniform buffer: 16, or the device's uniform
// alignment when that is larger.
uint64_t outlineStride(const SceneLimits& limits);

// The outline colours as float4 (RGBA8 scaled to 0..1), one per stride.
std::vector<std::byte> outlineColourBlock(std::span<const uint32_t> colours, uint64_t stride);

// Culls the items against the main view (distance and frustum), the sun (shadow casters) and the
// capture views their bits name; packs the palettes of the visible skinned items; groups the
// visible draws into batches sorted by key, each batch's instances contiguous. captureViews holds
// the projection x view of each capture view, at most 8 ("Too many world views").
PreparedDraws prepareDraws(std::span<const DrawItem> items, std::span<const MeshBounds> meshes,
                           const CameraMatrices& matrices, Vec3 eye, std::span<const Mat4> captureViews,
                           const SceneLimits& limits);

}  // namespace korvel
