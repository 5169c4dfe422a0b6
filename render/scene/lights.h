// A frame's local lights: refused and skipped lights, the GPU records of those in view, their
// order from 128 lights on, and the clustered grid they are counted into.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "render/scene/records.h"

namespace korvel {

// Throws std::invalid_argument "Non-finite light" unless the light's 13 values sum to a finite number.
void checkLightFinite(const Light& light);

// Throws std::length_error "Light index overflow" for more than 2^32 - 32 lights.
void checkLightCount(std::size_t count);

// The view part of the grid (slopes, near, far, slices per unit, forward); the counts stay 0.
LightGrid lightGridView(const Camera& camera, const CameraMatrices& matrices);

// The light as the shaders read it, with its centre in view coordinates (right, up, forward).
GpuLight gpuLight(const Light& light, const Camera& camera, const CameraMatrices& matrices);

// Whether the light's sphere reaches into the view: depth in [near, far] widened by the radius,
// sideways within the frustum's slopes (scaled by depth for a perspective view).
bool lightInView(const GpuLight& light, const LightGrid& grid);

// Screen tile side: 16 pixels, doubled while (tiles + 64) x cellStride x 4 bytes exceeds 16 MiB
// and there is more than one tile.
uint32_t lightTileSize(uint32_t width, uint32_t height, uint32_t cellStride);

// Words of the light-mask buffer: one cell stride per tile and per depth slice.
uint64_t lightMaskWords(const LightGrid& grid);

// Fills the grid's counts for lightCount lights over a width x height scene.
void countLightGrid(LightGrid& grid, uint32_t width, uint32_t height, uint32_t lightCount);

// 12 bits interleaving, from bit 0 up, the light centre's x, y and depth buckets (each 0..15).
uint32_t lightSortKey(const GpuLight& light, const LightGrid& grid);

// From 128 lights on, a stable counting sort by lightSortKey; fewer keep their order.
void sortLights(std::vector<GpuLight>& lights, const LightGrid& grid);

// Refuses non-finite lights, skips those without radius or power and those out of view, converts
// and orders the rest, and counts the grid for a width x height scene.
PreparedLights prepareLights(std::span<const Light> lights, const Camera& camera, const CameraMatrices& matrices,
                             uint32_t width, uint32_t height);

// The grid's words of the constant block; no lights leave grid[3] at 0.
LightGridConstants lightGridConstants(const LightGrid& grid);

// Work groups of clusterCS (8 cells x 8 words): x = min(limit, (cells + 7) / 8) with one cell per
// tile and per depth slice, y = summary words, z the rest (group x + z x groups in x). Nothing for no lights. Throws
// std::length_error "Light grid exceeds device dispatch dimensions" beyond the device's limits.
DispatchSize lightGridDispatch(const LightGrid& grid, const SceneLimits& limits);

}  // namespace korvel
