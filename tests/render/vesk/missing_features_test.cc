// A device object without mesh shading or ray tracing, as many real GPUs are: the slots that need
// them answer 1 before they read anything or reach Vulkan, whose table here is empty.
#include <gtest/gtest.h>

#include <functional>

#include "render/vesk/vulkan/acceleration_structures.h"
#include "render/vesk/vulkan/device.h"
#include "render/vesk/vulkan/mesh_pipelines.h"

namespace vesk::vulkan {
namespace {

TEST(MissingFeatures, SlotsOfAFeatureTheDeviceLacksAnswerOne) {
    Device device;
    VeskDeviceOps ops{};
    addMeshOps(ops);
    addAccelerationStructureOps(ops);
    struct Case {
        const char* what;
        std::function<VeskResult()> call;
    };
    VeskHandle out = 5;
    const VeskMeshPipelineDesc mesh{};
    const VeskAccelerationStructureBuildDesc build{};
    const VeskAccelerationStructureDesc structure{};
    VeskAccelerationStructureSizes sizes{};
    const VeskAccelerationStructureInstance instance{};
    const Case cases[] = {
        {"mesh pipeline", [&] { return ops.createMeshPipeline(&device, &mesh, &out); }},
        {"mesh draw", [&] { return ops.cmdDrawMeshTasks(&device, 1, 1, 1, 1); }},
        {"build sizes", [&] { return ops.getAccelerationStructureBuildSizes(&device, &build, &sizes); }},
        {"structure", [&] { return ops.createAccelerationStructure(&device, &structure, &out); }},
        {"instances", [&] { return ops.writeAccelerationStructureInstances(&device, 1, 0, 1, &instance); }},
        {"build", [&] { return ops.cmdBuildAccelerationStructures(&device, 1, &build); }},
        {"structure copy", [&] { return ops.cmdCopyAccelerationStructure(&device, 1, 1, 2, 0); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), VESK_ERROR_NOT_SUPPORTED) << c.what;
    EXPECT_EQ(out, 5u);
}

}  // namespace
}  // namespace vesk::vulkan
