#include "render/renderer/mesh_bounds.h"

#include <algorithm>
#include <cstring>

namespace korvel {
namespace {

using FloatLanes = float __attribute__((vector_size(16)));
using IndexLanes = std::uint32_t __attribute__((vector_size(16)));

// x, y, clip x0 and clip y0, the first four floats of a vertex; the fourth lane is left unused.
FloatLanes leadingFloats(const UiVertex& vertex) {
    FloatLanes lanes;
    std::memcpy(&lanes, &vertex, sizeof lanes);
    return lanes;
}

}  // namespace

std::uint32_t largestIndex(std::span<const std::uint32_t> indices) {
    constexpr std::size_t lanes = sizeof(IndexLanes) / sizeof(std::uint32_t);
    IndexLanes largest{};
    std::size_t i = 0;
    for (; i + lanes <= indices.size(); i += lanes) {
        IndexLanes next;
        std::memcpy(&next, indices.data() + i, sizeof next);
        largest = largest < next ? next : largest;
    }
    std::uint32_t result = std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
    for (; i < indices.size(); ++i) result = std::max(result, indices[i]);
    return result;
}

UploadBounds copyWithBounds(std::span<const UiVertex> vertices, void* destination) {
    auto* out = static_cast<unsigned char*>(destination);
    FloatLanes low = leadingFloats(vertices.front());
    FloatLanes high = low;
    // As std::min(low, p) and std::max(high, p): only a strictly smaller or larger value replaces.
    for (const UiVertex& vertex : vertices) {
        const FloatLanes p = leadingFloats(vertex);
        low = p < low ? p : low;
        high = high < p ? p : high;
        std::memcpy(out, &vertex, sizeof vertex);
        out += sizeof vertex;
    }
    UploadBounds bounds;
    for (int i = 0; i < 3; ++i) {
        bounds.centre[i] = (low[i] + high[i]) * 0.5f;
        bounds.halfExtent[i] = (high[i] - low[i]) * 0.5f;
    }
    return bounds;
}

}  // namespace korvel
