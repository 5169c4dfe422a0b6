/*
 * Records ray-tracing work into a command buffer. Beginning and ending the pass, descriptor work
 * and barriers are passed on to helpers, with the ray-tracing bind point or shader stage filled
 * in. Setting a binding table only stores its addresses and counts in the command buffer's record;
 * the trace later turns them into the regions Vulkan reads, so the table has to be set first.
 * Apart from begin and end, the entry points refuse a device without ray tracing before they look
 * up a handle.
 */
#include "render/vesk/vulkan/ray_tracing_pass.h"

#include <algorithm>

#include "render/vesk/vulkan/commands.h"
#include "render/vesk/vulkan/descriptors.h"
#include "render/vesk/vulkan/pass_barriers.h"
#include "render/vesk/vulkan/push_descriptors.h"
#include "render/vesk/vulkan/shader_binding_tables.h"

namespace vesk::vulkan {

namespace {

constexpr uint32_t kPassRayTracing = 3;

}  // namespace

VeskResult cmdBeginRayTracingPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return beginPass(device, commandBuffer, barriers, kPassRayTracing);
}

// Binds at once and keeps nothing in the record, so cmdTraceRays does not notice a missing
// pipeline; the caller must bind one before tracing.
VeskResult cmdRayTracingSetPipeline(VeskDevice* object, VeskHandle handle, VeskHandle pipelineHandle) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    const RayTracingPipelineRecord* pipeline = device.rayTracingPipelines.lookup(pipelineHandle);
    if (record == nullptr || pipeline == nullptr) return VESK_ERROR_INVALID_HANDLE;
    device.vk.vkCmdBindPipeline(record->buffer, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, pipeline->pipeline);
    return VESK_SUCCESS;
}

VeskResult cmdRayTracingSetDescriptorSet(VeskDevice* object, VeskHandle commandBuffer, uint32_t index, VeskHandle set) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    return setDescriptorSet(device, commandBuffer, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, index, set);
}

VeskResult cmdRayTracingPushDescriptors(VeskDevice* object, VeskHandle commandBuffer, uint32_t, VeskHandle set,
                                        const uint32_t* dynamicOffsets) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    return pushDescriptors(device, commandBuffer, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, set, dynamicOffsets);
}

VeskResult cmdRayTracingShaderWriteBarrier(VeskDevice* object, VeskHandle commandBuffer,
                                           const VeskPassBarrierDesc* barrier) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    return recordPassBarrier(device, commandBuffer, barrier, VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR);
}

VeskResult cmdRayTracingSetShaderBindingTable(VeskDevice* object, VeskHandle handle, VeskHandle tableHandle) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    // Not const, unlike in the other methods here, because the table's state is written into it.
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    const ShaderBindingTableRecord* table = device.bindingTables.lookup(tableHandle);
    if (record == nullptr || table == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // No Vulkan command is recorded here. The values are copied, so a trace does not look the
    // table up again, but the memory behind the addresses must last until the GPU has run the
    // trace.
    std::copy(std::begin(table->regions), std::end(table->regions), record->shaderBindingTable);
    std::copy(std::begin(table->counts), std::end(table->counts), record->shaderBindingTableCounts);
    return VESK_SUCCESS;
}

// The width is widened before multiplying, so 65536 x 65536 x 1 is compared with the device limit
// as 4294967296 and not as a 32-bit product wrapped to 0.
VeskResult cmdTraceRays(VeskDevice* object, VeskHandle handle, uint32_t width, uint32_t height, uint32_t depth) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    // Rays start from the ray-generation record, so a table without one traces nothing sound.
    if (record == nullptr || record->shaderBindingTable[0] == 0 ||
        uint64_t{width} * height * depth > device.rayTracingProperties.maxRayDispatchInvocationCount)
        return VESK_ERROR_INVALID_HANDLE;
    const uint64_t stride = shaderRecordStride(device);
    // The ray-generation region holds one record; the miss and hit regions all the table's records,
    // so that miss indices and hit-group offsets past the first stay inside them.
    VkStridedDeviceAddressRegionKHR regions[4]{};
    for (int region = 0; region < 3; ++region) {
        // A table without miss or hit records leaves that region all zero, which Vulkan reads as
        // an absent table.
        if (record->shaderBindingTable[region] == 0) continue;
        // With a stride of 64 and five hit records the hit region is 320 bytes long, while the
        // ray-generation region stays at 64: Vulkan wants its size equal to its stride.
        const uint64_t count = region == 0 ? 1 : record->shaderBindingTableCounts[region];
        regions[region] = {record->shaderBindingTable[region], stride, count * stride};
    }
    // The fourth region, for callable shaders, is never filled by the loop and stays empty.
    device.vk.vkCmdTraceRaysKHR(record->buffer, &regions[0], &regions[1], &regions[2], &regions[3], width, height,
                                depth);
    return VESK_SUCCESS;
}

VeskResult cmdEndRayTracingPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return endPass(device, commandBuffer, barriers);
}

}  // namespace vesk::vulkan
