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
VeskResult cmdCopyBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskHandle source, uint64_t sourceOffset,
                         VeskHandle destination, uint64_t destinationOffset, uint64_t size);

// Destroys every command pool of the device (their buffers go with them).
void destroyCommandObjects(Device& device);

// The Vulkan stages of a stage set, and the access a buffer state gives on a side of a barrier.
VkPipelineStageFlags vulkanStages(uint32_t stageSet);
VkAccessFlags bufferSourceAccess(uint32_t state, VkPipelineStageFlags stages);
VkAccessFlags bufferDestinationAccess(uint32_t state, uint32_t usage, VkPipelineStageFlags stages);

}  // namespace vesk::vulkan
