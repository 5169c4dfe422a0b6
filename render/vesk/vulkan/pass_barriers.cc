/*
 * Records barriers that make shader writes to the listed buffers and textures visible to later
 * shader work in the same pipeline stage. recordPassBarrier does the work for whichever stage it
 * is given, and the compute entry point supplies the compute stage. All handles are resolved
 * before any scratch memory is taken, so a bad one leaves the command buffer untouched.
 */
#include "render/vesk/vulkan/pass_barriers.h"

#include "render/vesk/vulkan/scratch.h"

namespace vesk::vulkan {

namespace {

// Only writes are listed on the source side: earlier reads leave nothing to flush, and the stage
// dependency alone orders them.
constexpr VkAccessFlags kSourceAccess = VK_ACCESS_SHADER_WRITE_BIT;
// Writes are included so that a later write to the same resource is ordered after the earlier one.
constexpr VkAccessFlags kDestinationAccess = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;

// Checks all handles up front, which lets the loops in recordPassBarrier dereference their lookups
// directly. A null array is fine as long as its count is 0.
bool allLive(Device& device, const VeskPassBarrierDesc& desc) {
    if ((desc.bufferCount > 0 && desc.buffers == nullptr) || (desc.textureCount > 0 && desc.textures == nullptr))
        return false;
    for (uint32_t i = 0; i < desc.bufferCount; ++i)
        if (device.buffers.lookup(desc.buffers[i]) == nullptr) return false;
    for (uint32_t i = 0; i < desc.textureCount; ++i)
        if (device.textures.lookup(desc.textures[i]) == nullptr) return false;
    return true;
}

}  // namespace

// The stage is used on both sides of the barrier and must be one that can perform shader reads and
// writes, to match the access masks above.
VeskResult recordPassBarrier(Device& device, VeskHandle handle, const VeskPassBarrierDesc* desc,
                             VkPipelineStageFlags stage) {
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr || desc == nullptr || !allLive(device, *desc)) return VESK_ERROR_INVALID_HANDLE;
    ScratchArrays scratch(device.scratch);
    // Positions, not pointers: at resolves them after both arrays have been taken and refused has
    // been tested.
    const uint32_t buffers = scratch.take<VkBufferMemoryBarrier>(desc->bufferCount);
    const uint32_t images = scratch.take<VkImageMemoryBarrier>(desc->textureCount);
    if (scratch.refused()) return VESK_ERROR_INVALID_HANDLE;
    for (uint32_t i = 0; i < desc->bufferCount; ++i) {
        auto& barrier = scratch.at<VkBufferMemoryBarrier>(buffers)[i];
        barrier = vkStruct<VkBufferMemoryBarrier>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER);
        barrier.srcAccessMask = kSourceAccess;
        barrier.dstAccessMask = kDestinationAccess;
        // Ignoring both queue families means no ownership transfer takes place.
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.buffer = device.buffers.lookup(desc->buffers[i])->buffer;
        // Covers the buffer through to its end, whatever part the shader wrote.
        barrier.size = VK_WHOLE_SIZE;
    }
    for (uint32_t i = 0; i < desc->textureCount; ++i) {
        const TextureRecord& texture = *device.textures.lookup(desc->textures[i]);
        auto& barrier = scratch.at<VkImageMemoryBarrier>(images)[i];
        barrier = vkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
        barrier.srcAccessMask = kSourceAccess;
        barrier.dstAccessMask = kDestinationAccess;
        // Equal layouts mean no transition, so the contents are kept. The image must already be in
        // the general layout when the barrier executes.
        barrier.oldLayout = VK_IMAGE_LAYOUT_GENERAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = texture.image;
        // Spans all mip levels and array layers from 0: a texture with 10 levels and 6 layers has
        // all 60 subresources covered.
        barrier.subresourceRange = {texture.aspect, 0, texture.mipLevels, 0, texture.arrayLayers};
    }
    // Work of this stage recorded later waits for the same stage's earlier work. No global memory
    // barriers are passed, so only the listed resources get the memory dependency.
    device.vk.vkCmdPipelineBarrier(record->buffer, stage, stage, 0, 0, nullptr, desc->bufferCount,
                                   scratch.at<VkBufferMemoryBarrier>(buffers), desc->textureCount,
                                   scratch.at<VkImageMemoryBarrier>(images));
    return VESK_SUCCESS;
}

// Covers compute to compute only; other stages are not made to wait by it.
VeskResult cmdComputeShaderWriteBarrier(VeskDevice* device, VeskHandle commandBuffer, const VeskPassBarrierDesc* desc) {
    return recordPassBarrier(*static_cast<Device*>(device), commandBuffer, desc, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT);
}

}  // namespace vesk::vulkan
