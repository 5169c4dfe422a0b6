// Command allocators and command buffers of the Vulkan backend, copy passes and their barriers.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createCommandAllocator(VeskDevice* device, VeskHandle queue, VeskHandle* allocator);
VeskResult createCommandBuffer(VeskDevice* device, VeskHandle allocator, VeskHandle* commandBuffer);
VeskResult destroyCommandAllocator(VeskDevice* device, VeskHandle allocator);
VeskResult destroyCommandBuffer(VeskDevice* device, VeskHandle commandBuffer);
VeskResult resetCommandAllocator(VeskDevice* device, VeskHandle allocator);
VeskResult beginCommandBuffer(VeskDevice* device, VeskHandle commandBuffer);
VeskResult endCommandBuffer(VeskDevice* device, VeskHandle commandBuffer);
VeskResult cmdBeginCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult cmdEndCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult cmdBeginGraphicsPass(VeskDevice* device, VeskHandle commandBuffer, const VeskFramebufferDesc* framebuffer,
                                const VeskBarrierDesc* barriers);
VeskResult cmdEndGraphicsPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult cmdCopyBufferToTexture(VeskDevice* device, VeskHandle commandBuffer, const VeskBufferRegion* buffer,
                                  const VeskTextureRegion* texture, const VeskExtent3D* extent);
VeskResult cmdCopyTextureToBuffer(VeskDevice* device, VeskHandle commandBuffer, const VeskTextureRegion* texture,
                                  const VeskBufferRegion* buffer, const VeskExtent3D* extent);
VeskResult cmdCopyBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskHandle source, uint64_t sourceOffset,
                         VeskHandle destination, uint64_t destinationOffset, uint64_t size);

// Records each group of a barrier description as one pipeline barrier; 24 when a buffer or
// texture it names is not live, before anything is recorded.
VeskResult recordBarriers(Device& device, VkCommandBuffer commandBuffer, const VeskBarrierDesc* desc);

// Records the barriers of a pass begin, then sets the command buffer's pass state.
VeskResult beginPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers, uint32_t passState);
// Sets the pass state to none, then records the barriers of the pass end.
VeskResult endPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);

// Destroys every command pool of the device (their buffers go with them).
void destroyCommandObjects(Device& device);

// The Vulkan stages of a stage set, and the access a buffer state gives on a side of a barrier.
VkPipelineStageFlags vulkanStages(uint32_t stageSet);
VkAccessFlags bufferSourceAccess(uint32_t state, VkPipelineStageFlags stages);
VkAccessFlags bufferDestinationAccess(uint32_t state, uint32_t usage, VkPipelineStageFlags stages);

// A texture state's layout, the stages it adds to a barrier's sides, and its access on each side.
VkImageLayout textureLayout(uint32_t state, uint32_t format);
VkPipelineStageFlags textureSourceStages(uint32_t state, uint32_t format, bool swapchainImage);
VkPipelineStageFlags textureDestinationStages(uint32_t state, uint32_t format);
VkAccessFlags textureSourceAccess(uint32_t state, uint32_t format, VkPipelineStageFlags stages);
VkAccessFlags textureDestinationAccess(uint32_t state, uint32_t format, VkPipelineStageFlags stages);

}  // namespace vesk::vulkan
