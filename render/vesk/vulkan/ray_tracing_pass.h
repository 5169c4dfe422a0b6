// The ray-tracing pass of the Vulkan backend: pipeline, descriptor-set, push-descriptor and
// binding-table binds, shader-write barriers and ray dispatches.
#pragma once

#include "render/vesk/vulkan/draw_commands.h"
#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// Passes the barriers on to the shared pass start; unlike the calls between begin and end, it does
// not test for ray-tracing support itself.
VeskResult cmdBeginRayTracingPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult cmdRayTracingSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline);
VeskResult cmdRayTracingSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index, VeskHandle set);
// The set index is not read: the pipeline layout names the push set.
VeskResult cmdRayTracingPushDescriptors(VeskDevice* device, VeskHandle commandBuffer, uint32_t setIndex, VeskHandle set,
                                        const uint32_t* dynamicOffsets);
VeskResult cmdRayTracingShaderWriteBarrier(VeskDevice* device, VeskHandle commandBuffer,
                                           const VeskPassBarrierDesc* barrier);
// Takes effect at the next cmdTraceRays on the same command buffer, and a later call replaces the
// earlier table.
VeskResult cmdRayTracingSetShaderBindingTable(VeskDevice* device, VeskHandle commandBuffer, VeskHandle table);
// Needs a binding table with a ray-generation record set beforehand. Fails, with nothing recorded,
// when that is missing or when width x height x depth exceeds the device's limit.
VeskResult cmdTraceRays(VeskDevice* device, VeskHandle commandBuffer, uint32_t width, uint32_t height, uint32_t depth);
VeskResult cmdEndRayTracingPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);

// Fills only the ray-tracing pass slots and leaves the rest of ops as it was.
constexpr void addRayTracingPassOps(VeskDeviceOps& ops) {
    ops.cmdBeginRayTracingPass = &cmdBeginRayTracingPass;
    // The layout setter is not specific to ray tracing; the push-descriptor slot below relies on
    // the layout held in the command buffer's record.
    ops.cmdRayTracingSetPipelineLayout = &cmdSetPipelineLayout;
    ops.cmdRayTracingSetPipeline = &cmdRayTracingSetPipeline;
    ops.cmdRayTracingSetDescriptorSet = &cmdRayTracingSetDescriptorSet;
    ops.cmdRayTracingPushDescriptors = &cmdRayTracingPushDescriptors;
    ops.cmdRayTracingShaderWriteBarrier = &cmdRayTracingShaderWriteBarrier;
    ops.cmdRayTracingSetShaderBindingTable = &cmdRayTracingSetShaderBindingTable;
    ops.cmdTraceRays = &cmdTraceRays;
    ops.cmdEndRayTracingPass = &cmdEndRayTracingPass;
}

}  // namespace vesk::vulkan
