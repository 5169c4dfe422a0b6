/*
 * Turns a frame's lights into GPU records and sizes the grid of screen tiles and depth slices
 * whose cells hold one bit per light. prepareLights drives it: it derives the view part of the
 * grid first, because culling and sort keys read its slopes and planes, then converts and sorts
 * the lights, and counts the grid last from the number in view. The finished LightGrid is then the
 * only light state that the buffer size, shader constants and dispatch size are derived from.
 */
#include "render/scene/lights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace korvel {
namespace {

constexpr uint64_t lightGridBudget = 16ull << 20;
constexpr std::size_t sortFrom = 128;
constexpr uint32_t bucketCount = 16;
constexpr uint32_t keyCount = bucketCount * bucketCount * bucketCount;

// The sum is taken in 64 bits so it cannot wrap near 2^32; 33 by 32 gives 2, and 0 gives 0. The
// divisor must not be 0.
uint32_t divideUp(uint64_t value, uint64_t by) { return static_cast<uint32_t>((value + by - 1) / by); }

// A coordinate in [-1, 1] across the view into one of 16 buckets.
// 0..15; a coordinate that is not a number goes to bucket 0.
uint32_t bucket(float value) {
    const float b = std::floor(value);
    // Negated so that NaN, which fails every ordered comparison, returns here instead of reaching
    // the integer cast.
    if (!(b > 0)) return 0;
    return b < float(bucketCount - 1) ? static_cast<uint32_t>(b) : bucketCount - 1;
}

// A coordinate in [-1, 1] across the view into one of 16 buckets.
uint32_t lateralBucket(float across) { return bucket((across + 1) * (bucketCount / 2.0f)); }

}  // namespace

void checkLightFinite(const Light& light) {
    float values[13];
    // Relies on Light starting with 13 contiguous floats. One NaN or infinity survives the
    // summing, and opposite infinities give NaN, so a single test covers them all; finite values
    // whose sum overflows are refused too.
    std::memcpy(values, &light, sizeof values);
    float sum = 0;
    for (const float v : values) sum += v;
    if (!std::isfinite(sum)) throw std::invalid_argument("Non-finite light");
}

void checkLightCount(std::size_t count) {
    if (count > (uint64_t{1} << 32) - 32) throw std::length_error("Light index overflow");
}

LightGrid lightGridView(const Camera& camera, const CameraMatrices& matrices) {
    LightGrid grid;
    grid.orthographic = camera.orthoHeight > 0;
    grid.nearPlane = camera.nearPlane;
    grid.farPlane = camera.farPlane;
    grid.forward = matrices.forward;
    if (grid.orthographic) {
        // Half the view height in world units, the same at every depth; the perspective slope
        // below is half height per unit of depth.
        grid.slopeY = camera.orthoHeight / 2;
        grid.slicesPerUnit = float(lightGridSlices) / (camera.farPlane - camera.nearPlane);
    } else {
        grid.slopeY = std::tan(camera.fovY / 2);
        // Slices are equal ratios of depth, not equal lengths: near 1 and far 256 span 8
        // doublings, so 64 slices give 8 per doubling. Needs 0 < near < far.
        grid.slicesPerUnit = float(lightGridSlices) / std::log2(camera.farPlane / camera.nearPlane);
    }
    grid.slopeX = grid.slopeY * matrices.aspect;
    return grid;
}

GpuLight gpuLight(const Light& light, const Camera& camera, const CameraMatrices& matrices) {
    GpuLight g;
    g.positionRadius = {light.position.x, light.position.y, light.position.z, light.radius};
    g.rgbPower = {light.colour.x, light.colour.y, light.colour.z, light.power};
    const Vec3 d = normalize(light.direction);
    g.directionOuter = {d.x, d.y, d.z, light.outerCos};
    const Vec3 relative = light.position - camera.eye;
    // The last component is the reciprocal of the cone's cosine falloff: inner 0.9 and outer 0.8
    // give 10. The floor avoids dividing by zero when the two are equal.
    g.centerInvWidth = {dot(relative, matrices.right), dot(relative, matrices.up), dot(relative, matrices.forward),
                        light.outerCos < 0 ? 0 : 1 / std::max(0.000001f, light.innerCos - light.outerCos)};
    return g;
}

bool lightInView(const GpuLight& light, const LightGrid& grid) {
    const float x = light.centerInvWidth.x, y = light.centerInvWidth.y, depth = light.centerInvWidth.z;
    const float r = light.positionRadius.w;
    if (depth + r < grid.nearPlane || depth - r > grid.farPlane) return false;
    if (grid.orthographic) return std::fabs(x) <= grid.slopeX + r && std::fabs(y) <= grid.slopeY + r;
    // Distance of the centre beyond each side plane |x| = slope x depth, against the radius.
    const auto within = [&](float across, float slope) {
        // The plane distance is multiplied through by the normal's length. Each plane is tested
        // alone, so a sphere near a frustum edge may be kept without touching the view.
        return std::fabs(across) - slope * depth <= r * std::sqrt(1 + slope * slope);
    };
    return within(x, grid.slopeX) && within(y, grid.slopeY);
}

uint32_t lightTileSize(uint32_t width, uint32_t height, uint32_t cellStride) {
    uint64_t tile = 16;
    for (;;) {
        const uint64_t tiles = uint64_t{divideUp(width, tile)} * divideUp(height, tile);
        // For 1920 x 1080 and a stride of 576, 16-pixel tiles need (8160 + 64) x 576 x 4 =
        // 18948096 bytes, over budget, so the side becomes 32. Accepting a single tile at any size
        // ends the loop.
        if (tiles <= 1 || (tiles + lightGridSlices) * cellStride * 4 <= lightGridBudget)
            return static_cast<uint32_t>(tile);
        tile *= 2;
    }
}

uint64_t lightMaskWords(const LightGrid& grid) {
    return (uint64_t{grid.columns} * grid.rows + grid.slices) * grid.cellStride;
}

void countLightGrid(LightGrid& grid, uint32_t width, uint32_t height, uint32_t lightCount) {
    grid.lightCount = lightCount;
    // The order matters: the stride decides the tile size, which decides columns and rows. 300
    // lights give 10 mask words, 2 summary words and a stride of 12.
    grid.wordsPerCell = divideUp(lightCount, 32);
    grid.summaryWords = divideUp(grid.wordsPerCell, 8);
    grid.cellStride = grid.wordsPerCell + grid.summaryWords;
    grid.slices = lightGridSlices;
    grid.tileSize = lightTileSize(width, height, grid.cellStride);
    grid.columns = divideUp(width, grid.tileSize);
    grid.rows = divideUp(height, grid.tileSize);
}

uint32_t lightSortKey(const GpuLight& light, const LightGrid& grid) {
    const float x = light.centerInvWidth.x, y = light.centerInvWidth.y;
    // A sphere can reach into view with its centre behind the near plane; clamping keeps the
    // divisor and the logarithm's argument positive.
    const float depth = std::max(light.centerInvWidth.z, grid.nearPlane);
    const float scale = grid.orthographic ? 1 : depth;
    const uint32_t buckets[3] = {
        lateralBucket(x / (grid.slopeX * scale)), lateralBucket(y / (grid.slopeY * scale)),
        // Four depth slices to a bucket.
        bucket((grid.orthographic ? depth - grid.nearPlane : std::log2(depth / grid.nearPlane)) * grid.slicesPerUnit /
               4)};
    uint32_t key = 0;
    // Buckets x 1, y 0 and depth 3 give 1 + 4 + 32 = 37. Interleaving tends to keep lights close
    // in space close in index.
    for (uint32_t bit = 0; bit < 4; ++bit)
        for (uint32_t axis = 0; axis < 3; ++axis) key |= ((buckets[axis] >> bit) & 1u) << (3 * bit + axis);
    return key;
}

void sortLights(std::vector<GpuLight>& lights, const LightGrid& grid) {
    if (lights.size() < sortFrom) return;
    std::vector<uint32_t> keys(lights.size());
    std::vector<uint32_t> starts(keyCount + 1, 0);
    // Counting one place up makes starts[k], after the running sum, the number of lights with
    // smaller keys.
    for (std::size_t i = 0; i < lights.size(); ++i) ++starts[(keys[i] = lightSortKey(lights[i], grid)) + 1];
    for (uint32_t k = 0; k < keyCount; ++k) starts[k + 1] += starts[k];
    std::vector<GpuLight> sorted(lights.size());
    // Keys 5, 2, 5 go to places 1, 0, 2; walking forward keeps equal keys in order.
    for (std::size_t i = 0; i < lights.size(); ++i) sorted[starts[keys[i]]++] = lights[i];
    lights.swap(sorted);
}

PreparedLights prepareLights(std::span<const Light> lights, const Camera& camera, const CameraMatrices& matrices,
                             uint32_t width, uint32_t height) {
    PreparedLights out;
    out.grid = lightGridView(camera, matrices);
    for (const Light& light : lights) {
        // Checked before the skip, so a non-finite light throws even when its radius or power is
        // zero.
        checkLightFinite(light);
        if (light.radius <= 0 || light.power <= 0) continue;
        const GpuLight g = gpuLight(light, camera, matrices);
        (lightInView(g, out.grid) ? out.lights : out.outside).push_back(g);
    }
    // Must precede the sort, which counts in 32 bits, and the narrowing cast below.
    checkLightCount(out.lights.size());
    sortLights(out.lights, out.grid);
    countLightGrid(out.grid, width, height, static_cast<uint32_t>(out.lights.size()));
    return out;
}

LightGridConstants lightGridConstants(const LightGrid& grid) {
    return {{grid.columns, grid.rows, grid.tileSize, grid.lightCount},
            {grid.wordsPerCell, grid.summaryWords, grid.cellStride, grid.slices},
            {grid.slopeX, grid.slopeY, grid.nearPlane, grid.slicesPerUnit},
            {grid.forward.x, grid.forward.y, grid.forward.z, grid.orthographic ? 1.0f : 0.0f}};
}

DispatchSize lightGridDispatch(const LightGrid& grid, const SceneLimits& limits) {
    if (grid.lightCount == 0) return {};
    const uint64_t cells = uint64_t{grid.columns} * grid.rows + grid.slices;
    const uint64_t groups = (cells + 7) / 8;
    DispatchSize d;
    // With 1028 groups and an x limit of 1000, x is 1000 and z is 2, so x times z can exceed the
    // groups needed.
    d.x = static_cast<uint32_t>(std::min<uint64_t>(limits.maxComputeWorkGroupCount[0], groups));
    d.y = grid.summaryWords;
    const uint64_t z = d.x == 0 ? 0 : (groups + d.x - 1) / d.x;
    // z is compared while still 64 bits wide, before it is narrowed.
    if (d.x == 0 || d.y > limits.maxComputeWorkGroupCount[1] || z > limits.maxComputeWorkGroupCount[2])
        throw std::length_error("Light grid exceeds device dispatch dimensions");
    d.z = static_cast<uint32_t>(z);
    return d;
}

}  // namespace korvel
