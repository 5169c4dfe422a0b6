/*
 * Decides whether a Calyvane custom item holds a well-formed batch and exposes its vertices in
 * place, without copying. decodeBatch checks the item, its byte range, the header, the alignment
 * and then the vertices, and fills the result only after all have passed, so a failure returns the
 * default, invalid batch. Painter applies the same header and vertex checks before it submits.
 */
#include "render/ryx/batch.h"

#include <cmath>
#include <cstring>

namespace ryx {

bool isValidHeader(const BatchHeader& header) {
    // The width must be finite even for points and triangles, which have no further rule for it.
    if (header.version != RYX_BATCH_VERSION || header.count == 0 || !std::isfinite(header.width)) return false;
    switch (header.kind) {
        case RYX_POINTS:
            return true;
        case RYX_LINES:
            return header.width > 0.0f && header.count % 2 == 0;
        case RYX_STRIP:
            return header.width > 0.0f && header.count >= 2;
        case RYX_LOOP:
            return header.width > 0.0f && header.count >= 3;
        case RYX_TRIANGLES:
            return header.count % 3 == 0;
        default:
            return false;
    }
}

bool isFiniteVertex(const Vertex& vertex) {
    return std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.extra);
}

Batch decodeBatch(const CalyvaneFrame& frame, const CalyvaneItem& item) {
    Batch batch;
    if (item.kind != CALYVANE_ITEM_CUSTOM || item.custom.tag != RYX_BATCH_TAG) return batch;
    if (frame.customData == nullptr || frame.customBytes == 0) return batch;
    const uint64_t offset = item.custom.offset;
    const uint64_t size = item.custom.size;
    // Testing the offset first keeps the subtraction from wrapping: with 100 bytes and offset 80,
    // 20 remain and a size of 48 is refused.
    if (offset >= frame.customBytes || size < sizeof(BatchHeader) || size > frame.customBytes - offset) return batch;
    if (!std::isfinite(item.rect.x0) || !std::isfinite(item.rect.y0)) return batch;
    BatchHeader header;
    std::memcpy(&header, frame.customData + offset, sizeof header);
    // Multiplied in 64 bits so that a huge count cannot wrap to a matching size; three vertices
    // need exactly 3 * 16 + 16 = 64 bytes.
    if (!isValidHeader(header) || size != uint64_t{header.count} * sizeof(Vertex) + sizeof(BatchHeader)) return batch;
    const uint8_t* start = frame.customData + offset + sizeof(BatchHeader);
    if (reinterpret_cast<uintptr_t>(start) % alignof(Vertex) != 0) return batch;
    const auto* vertices = reinterpret_cast<const Vertex*>(start);
    for (uint32_t i = 0; i < header.count; ++i) {
        if (!isFiniteVertex(vertices[i])) return batch;
    }
    batch.kind = header.kind;
    batch.width = header.width;
    batch.originX = item.rect.x0;
    batch.originY = item.rect.y0;
    batch.vertices = vertices;
    batch.count = header.count;
    batch.valid = true;
    return batch;
}

}  // namespace ryx
