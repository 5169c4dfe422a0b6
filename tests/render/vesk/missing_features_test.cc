// A device object without mesh shading or ray tracing, as many real GPUs are: the slots that need
// them answer 1 before they read anything or reach Vulkan, whose table here is empty.
#include <gtest/gtest.h>

#include <functional>

#include "render/vesk/vulkan/acceleration_structures.h"
#include "render/vesk/vulkan/device.h"
#include "render/vesk/vulkan/mesh_pipelines.h"
#include "render/vesk/vulkan/ray_tracing_pass.h"
#include "render/vesk/vulkan/ray_tracing_pipelines.h"
#include "render/vesk/vulkan/shader_binding_tables.h"

namespace vesk::vulkan {
namespace {

// Each slot is called directly through the table, on a device object that was never created from
// Vulkan, so an answer of VESK_ERROR_NOT_SUPPORTED has to come from a check on the device object
// itself.
TEST(MissingFeatures, SlotsOfAFeatureTheDeviceLacksAnswerOne) {
    Device device;
    // The table starts zeroed and the five add calls fill it. A slot that none of them filled
    // would stay null, and calling it below would crash instead of failing an expectation.
    VeskDeviceOps ops{};
    addMeshOps(ops);
    addAccelerationStructureOps(ops);
    addRayTracingPipelineOps(ops);
    addShaderBindingTableOps(ops);
    addRayTracingPassOps(ops);
    // The slots differ in their parameters, so each call is wrapped in a std::function without
    // any. The lambdas capture by reference and must run while the locals below are alive.
    struct Case {
        const char* what;
        std::function<VeskResult()> call;
    };
    // A non-zero start value, so that a refused create slot that cleared or filled its output
    // shows up in the last check.
    VeskHandle out = 5;
    // The descriptions are all zero and the handles passed below are plain numbers that name no
    // object. A slot that examined them before the feature could answer with a different code.
    const VeskMeshPipelineDesc mesh{};
    const VeskAccelerationStructureBuildDesc build{};
    const VeskAccelerationStructureDesc structure{};
    VeskAccelerationStructureSizes sizes{};
    const VeskAccelerationStructureInstance instance{};
    const VeskRayTracingPipelineDesc pipeline{};
    const VeskShaderBindingTableDesc table{};
    const Case cases[] = {
        {"mesh pipeline", [&] { return ops.createMeshPipeline(&device, &mesh, &out); }},
        {"mesh draw", [&] { return ops.cmdDrawMeshTasks(&device, 1, 1, 1, 1); }},
        {"build sizes", [&] { return ops.getAccelerationStructureBuildSizes(&device, &build, &sizes); }},
        {"structure", [&] { return ops.createAccelerationStructure(&device, &structure, &out); }},
        {"instances", [&] { return ops.writeAccelerationStructureInstances(&device, 1, 0, 1, &instance); }},
        {"build", [&] { return ops.cmdBuildAccelerationStructures(&device, 1, &build); }},
        {"structure copy", [&] { return ops.cmdCopyAccelerationStructure(&device, 1, 1, 2, 0); }},
        {"ray-tracing pipeline", [&] { return ops.createRayTracingPipeline(&device, &pipeline, &out); }},
        {"binding table", [&] { return ops.createShaderBindingTable(&device, 1, &out); }},
        {"binding table update", [&] { return ops.updateShaderBindingTable(&device, 1, &table); }},
        {"ray-tracing pipeline bind", [&] { return ops.cmdRayTracingSetPipeline(&device, 1, 1); }},
        {"ray-tracing set bind", [&] { return ops.cmdRayTracingSetDescriptorSet(&device, 1, 0, 1); }},
        {"binding table bind", [&] { return ops.cmdRayTracingSetShaderBindingTable(&device, 1, 1); }},
        {"trace", [&] { return ops.cmdTraceRays(&device, 1, 1, 1, 1); }},
        {"ray-tracing push", [&] { return ops.cmdRayTracingPushDescriptors(&device, 1, 1, 1, nullptr); }},
        {"ray-tracing barrier", [&] { return ops.cmdRayTracingShaderWriteBarrier(&device, 1, nullptr); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), VESK_ERROR_NOT_SUPPORTED) << c.what;
    // The four create slots share this output, so one check after the loop covers them together.
    EXPECT_EQ(out, 5u);
}

}  // namespace
}  // namespace vesk::vulkan
