/*
 * Builds compute pipelines and records compute work. Pipelines live as records in the device's
 * computePipelines table, and callers hold only handles, which are looked up again on each use. A
 * compute pass runs from cmdBeginComputePass, through pipeline binds and dispatches on the same
 * command buffer, to cmdEndComputePass; beginPass and endPass handle the barriers at both ends and
 * the pass state.
 */
#include "render/vesk/vulkan/compute.h"

#include "render/vesk/vulkan/commands.h"

namespace vesk::vulkan {

namespace {

constexpr uint32_t kPassCompute = 2;

}  // namespace

VeskResult createComputePipeline(VeskDevice* object, const VeskComputePipelineDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr || desc->entry == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* layout = device.pipelineLayouts.lookup(desc->layout);
    const VkShaderModule* shader = device.shaders.lookup(desc->shader);
    if (layout == nullptr || shader == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    // Sets reach shaders through descriptor buffer offsets (setDescriptorSet), and Vulkan demands
    // this flag on a pipeline used that way.
    info.flags = VK_PIPELINE_CREATE_DESCRIPTOR_BUFFER_BIT_EXT;
    info.stage = vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = *shader;
    info.stage.pName = desc->entry;
    info.layout = layout->layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (device.vk.vkCreateComputePipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    // Nothing after this call destroys the pipeline, so the matching destroy goes along as
    // keepRecord's cleanup.
    return keepRecord(device.computePipelines, pipeline, out,
                      [&] { device.vk.vkDestroyPipeline(device.device, pipeline, nullptr); });
}

// Does not wait for the GPU; Vulkan requires submitted work that uses the pipeline to have
// finished.
VeskResult destroyComputePipeline(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.computePipelines, handle,
                         [&device](VkPipeline record) { device.vk.vkDestroyPipeline(device.device, record, nullptr); });
}

VeskResult cmdBeginComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return beginPass(device, commandBuffer, barriers, kPassCompute);
}

// Binds the pipeline alone. The record's pipelineLayout, which setDescriptorSet reads, stays as it
// was.
VeskResult cmdComputeSetPipeline(VeskDevice* object, VeskHandle handle, VeskHandle pipelineHandle) {
    Device& device = *static_cast<Device*>(object);
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    const VkPipeline* pipeline = device.computePipelines.lookup(pipelineHandle);
    if (record == nullptr || pipeline == nullptr) return VESK_ERROR_INVALID_HANDLE;
    device.vk.vkCmdBindPipeline(record->buffer, VK_PIPELINE_BIND_POINT_COMPUTE, *pipeline);
    return VESK_SUCCESS;
}

// The sizes count workgroups, not invocations: a shader with local size 8 by 8 covers 1920 by 1080
// with x = 240, y = 135, z = 1.
VeskResult cmdComputeDispatch(VeskDevice* object, VeskHandle handle, uint32_t x, uint32_t y, uint32_t z) {
    Device& device = *static_cast<Device*>(object);
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    device.vk.vkCmdDispatch(record->buffer, x, y, z);
    return VESK_SUCCESS;
}

VeskResult cmdEndComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return endPass(device, commandBuffer, barriers);
}

void destroyComputePipelineObjects(Device& device) {
    device.computePipelines.forEach(
        [&device](VkPipeline pipeline) { device.vk.vkDestroyPipeline(device.device, pipeline, nullptr); });
}

}  // namespace vesk::vulkan
