// Records of the mesh-shading, acceleration-structure and ray-tracing device slots, which no entry
// point reaches: callers use the device table directly.
#pragma once

#include "render/vesk/vesk.h"

// As the graphics pipeline, without vertex input and topology; the task shader is optional.
struct VeskMeshPipelineDesc {
    VeskHandle layout;
    VeskHandle meshShader;
    const char* meshEntry;
    VeskHandle taskShader;  // 0 for none
    const char* taskEntry;
    VeskHandle fragmentShader;  // 0 for none
    const char* fragmentEntry;
    uint32_t cullMode;
    uint32_t frontFace;
    uint32_t sampleCountLog2;
    uint32_t depthTestEnable;
    uint32_t depthWriteEnable;
    uint32_t depthCompareOp;
    uint32_t stencilTestEnable;
    VeskStencilSide stencilFront;
    VeskStencilSide stencilBack;
    uint32_t stencilCompareMask;
    uint32_t stencilWriteMask;
    uint32_t colorTargetCount;
    uint32_t colorTargetFormats[VESK_MAX_COLOR_TARGETS];
    VeskBlendTarget blendTargets[VESK_MAX_COLOR_TARGETS];
    const uint32_t* depthStencilFormat;  // null for no depth target
};

inline constexpr uint32_t VESK_ACCELERATION_STRUCTURE_BOTTOM_LEVEL = 0;
inline constexpr uint32_t VESK_ACCELERATION_STRUCTURE_TOP_LEVEL = 1;

inline constexpr uint32_t VESK_GEOMETRY_TRIANGLES = 0;
inline constexpr uint32_t VESK_GEOMETRY_BOXES = 1;

// Geometry flags: 1 opaque, 2 any-hit shaders run at most once per primitive.
inline constexpr uint32_t VESK_GEOMETRY_OPAQUE = 1;

// Build flags: 1 allow update, 2 allow compaction, 4 prefer fast trace, 8 prefer fast build,
// 16 low memory.
inline constexpr uint32_t VESK_BUILD_ALLOW_UPDATE = 1;
inline constexpr uint32_t VESK_BUILD_ALLOW_COMPACTION = 2;

inline constexpr uint32_t VESK_BUILD_MODE_BUILD = 0;
inline constexpr uint32_t VESK_BUILD_MODE_UPDATE = 1;

inline constexpr uint32_t VESK_COPY_MODE_CLONE = 0;
inline constexpr uint32_t VESK_COPY_MODE_COMPACT = 1;

// One geometry of a bottom-level structure. Triangles read vertices (and indices when the index
// type is not 0); boxes read primitiveCount boxes of six floats at the vertex buffer's stride.
// Buffers are read at build time and need acceleration-structure input usage.
struct VeskAccelerationStructureGeometry {
    uint32_t type;  // 0 triangles, 1 boxes
    uint32_t flags;
    VeskHandle vertexBuffer;
    uint64_t vertexOffset;
    uint32_t vertexFormat;  // vertex format table; triangles only
    uint32_t vertexStride;
    uint32_t vertexCount;
    uint32_t indexType;  // 0 none, 1 16-bit, 2 32-bit
    VeskHandle indexBuffer;
    uint64_t indexOffset;
    uint32_t primitiveCount;
};

// One build: a bottom level over geometries, or a top level over instance records in a buffer.
// The size query reads only the type, flags, mode and counts.
struct VeskAccelerationStructureBuildDesc {
    uint32_t type;  // 0 bottom level, 1 top level
    uint32_t flags;
    uint32_t mode;           // 0 build, 1 update
    VeskHandle source;       // the structure an update starts from
    VeskHandle destination;  // the structure built
    VeskHandle scratchBuffer;
    uint64_t scratchOffset;
    uint32_t geometryCount;
    const VeskAccelerationStructureGeometry* geometries;
    VeskHandle instanceBuffer;
    uint64_t instanceOffset;
    uint32_t instanceCount;
};

struct VeskAccelerationStructureSizes {
    uint64_t structureSize;
    uint64_t buildScratchSize;
    uint64_t updateScratchSize;
};

struct VeskAccelerationStructureDesc {
    uint32_t type;  // 0 bottom level, 1 top level
    uint64_t size;  // bytes, from the size query
};

// One instance of a bottom-level structure in a top level, written as the device's 64-byte record.
struct VeskAccelerationStructureInstance {
    float transform[3][4];
    uint32_t customIndexAndMask;   // custom index in the low 24 bits, visibility mask in the high 8
    uint32_t tableOffsetAndFlags;  // hit-group record offset in the low 24 bits, 4 flag bits above
    VeskHandle structure;          // a bottom-level structure
};
static_assert(sizeof(VeskAccelerationStructureInstance) == 64);

struct VeskShaderEntry {
    VeskHandle shader;  // 0 for none where a shader is optional
    const char* entry;
};

struct VeskHitGroup {
    VeskShaderEntry closestHit;
    VeskShaderEntry anyHit;
    VeskShaderEntry intersection;  // given: a group of boxes, else of triangles
};

// Groups are numbered per kind: ray generation, miss and hit groups each from 0.
struct VeskRayTracingPipelineDesc {
    VeskHandle layout;
    uint32_t rayGenerationCount;
    const VeskShaderEntry* rayGeneration;
    uint32_t missCount;
    const VeskShaderEntry* miss;
    uint32_t hitGroupCount;
    const VeskHitGroup* hitGroups;
    uint32_t maxRecursionDepth;
};

// The groups a shader binding table holds, by their number within their kind.
struct VeskShaderBindingTableDesc {
    uint32_t rayGenerationCount;
    const uint32_t* rayGeneration;
    uint32_t missCount;
    const uint32_t* miss;
    uint32_t hitGroupCount;
    const uint32_t* hitGroups;
};
