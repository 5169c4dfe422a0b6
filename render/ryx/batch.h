// Ryx batches: the little-endian record a painter stores as a Calyvane custom item, its
// validity rules, and reading it back from an ended frame.
#pragma once

#include <cstdint>

#include "render/calyvane/calyvane.h"

namespace ryx {

inline constexpr uint32_t RYX_BATCH_TAG = 0x52595844;  // "RYXD" from the most significant byte
inline constexpr uint32_t RYX_BATCH_VERSION = 1;

inline constexpr uint32_t RYX_POINTS = 0;
inline constexpr uint32_t RYX_LINES = 1;
inline constexpr uint32_t RYX_STRIP = 2;
inline constexpr uint32_t RYX_LOOP = 3;
inline constexpr uint32_t RYX_TRIANGLES = 4;

struct Vertex {
    float x;  // relative to the custom item's rectangle origin
    float y;
    uint32_t colour;  // RGBA8, red in the low byte
    float extra;      // the point radius for RYX_POINTS, 0 for the other kinds
};

struct BatchHeader {
    uint32_t version;
    uint32_t kind;
    uint32_t count;
    float width;
};

static_assert(sizeof(Vertex) == 16);
static_assert(sizeof(BatchHeader) == 16);

// A batch read back from a frame; the vertices point into the frame's custom data.
struct Batch {
    uint32_t kind = 0;
    float width = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    const Vertex* vertices = nullptr;
    uint32_t count = 0;
    bool valid = false;
};

bool isValidHeader(const BatchHeader& header);
bool isFiniteVertex(const Vertex& vertex);

// The batch of a custom item of an ended frame; marked invalid unless every rule holds.
Batch decodeBatch(const CalyvaneFrame& frame, const CalyvaneItem& item);

}  // namespace ryx
