// A scene for ray-tracing tests on lavapipe: one triangle in a bottom-level structure, one
// instance of it in a top level, their buffers and build descriptions, and a command buffer.
#pragma once

#include <gtest/gtest.h>

#include "render/vesk/vesk_ops.h"
#include "tests/support/lavapipe.h"

namespace korvel::testing {

inline constexpr uint32_t kRgb32Float = 27;

// The buffers, geometry and build descriptions of one triangle in one instance; the test builds
// what it needs of them.
class LavapipeScene : public Lavapipe {
protected:
    void makeScene() {
        createDevice();
        ops = device->ops;
        // The triangle (0,0)-(1.1,0)-(0,1.1) in the plane z = 0.
        const float vertices[] = {0, 0, 0, 1.1f, 0, 0, 0, 1.1f, 0};
        ASSERT_EQ(makeBuffer(sizeof vertices, VESK_MEMORY_KIND_UPLOAD, VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT,
                             &vertexBuffer),
                  VESK_SUCCESS);
        ASSERT_EQ(ops->writeBuffer(device, vertexBuffer, 0, vertices, sizeof vertices), VESK_SUCCESS);
        triangle = {VESK_GEOMETRY_TRIANGLES, VESK_GEOMETRY_OPAQUE, vertexBuffer, 0, kRgb32Float, 12, 3, 0, 0, 0, 1};
        bottom = {
            VESK_ACCELERATION_STRUCTURE_BOTTOM_LEVEL, 0, VESK_BUILD_MODE_BUILD, 0, 0, 0, 0, 1, &triangle, 0, 0, 0};
        ASSERT_EQ(makeStructure(bottom, &bottomLevel, &bottomScratch), VESK_SUCCESS);

        ASSERT_EQ(
            makeBuffer(64, VESK_MEMORY_KIND_UPLOAD, VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT, &instanceBuffer),
            VESK_SUCCESS);
        instance = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0xFF000000u, 0, bottomLevel};
        ASSERT_EQ(ops->writeAccelerationStructureInstances(device, instanceBuffer, 0, 1, &instance), VESK_SUCCESS);
        top = {VESK_ACCELERATION_STRUCTURE_TOP_LEVEL,
               0,
               VESK_BUILD_MODE_BUILD,
               0,
               0,
               0,
               0,
               0,
               nullptr,
               instanceBuffer,
               0,
               1};
        ASSERT_EQ(makeStructure(top, &topLevel, &topScratch), VESK_SUCCESS);
    }

    VeskResult makeBuffer(uint64_t size, uint32_t kind, uint32_t usage, VeskHandle* buffer) {
        const VeskBufferDesc desc{size, kind, 0, usage, 0};
        return veskCreateBuffer(device, &desc, buffer);
    }

    // Sizes a build, makes its structure and a scratch buffer, and points the build at both.
    VeskResult makeStructure(VeskAccelerationStructureBuildDesc& build, VeskHandle* structure, VeskHandle* scratch) {
        VeskAccelerationStructureSizes sizes{};
        if (const VeskResult r = ops->getAccelerationStructureBuildSizes(device, &build, &sizes); r != VESK_SUCCESS)
            return r;
        EXPECT_GT(sizes.structureSize, 0u);
        const VeskAccelerationStructureDesc desc{build.type, sizes.structureSize};
        if (const VeskResult r = ops->createAccelerationStructure(device, &desc, structure); r != VESK_SUCCESS)
            return r;
        if (const VeskResult r =
                makeBuffer(sizes.buildScratchSize, VESK_MEMORY_KIND_DEVICE_LOCAL, VESK_BUFFER_USAGE_STORAGE, scratch);
            r != VESK_SUCCESS)
            return r;
        build.destination = *structure;
        build.scratchBuffer = *scratch;
        return VESK_SUCCESS;
    }

    // Records the bottom and then the top build in one pass, before whatever the test adds.
    void recordBuilds(VeskHandle commands) {
        ASSERT_EQ(ops->cmdBeginAccelerationStructurePass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdBuildAccelerationStructures(device, commands, &bottom), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdBuildAccelerationStructures(device, commands, &top), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdEndAccelerationStructurePass(device, commands, nullptr), VESK_SUCCESS);
    }

    void commandsOnMainQueue() {
        ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
    }

    const VeskDeviceOps* ops = nullptr;
    VeskHandle vertexBuffer = 0, instanceBuffer = 0, bottomLevel = 0, topLevel = 0, bottomScratch = 0, topScratch = 0;
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
    VeskAccelerationStructureGeometry triangle{};
    VeskAccelerationStructureInstance instance{};
    VeskAccelerationStructureBuildDesc bottom{}, top{};
};

}  // namespace korvel::testing
