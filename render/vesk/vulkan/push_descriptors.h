// Push descriptors of the Vulkan backend: a push set's stored buffer writes recorded straight
// into a command buffer, each moved by a dynamic offset.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// The push at one bind point, shared by the graphics, compute and ray-tracing passes: the writes
// go to the push set index of the command buffer's pipeline layout, whose push layout must be the
// set's. dynamicOffsets holds one offset per binding of that layout, in binding-number order. 24,
// with nothing recorded, when a handle is not live, a write's buffer is not made for its binding's
// kind, or a moved write is misaligned, longer than the device allows or leaves its buffer.
VeskResult pushDescriptors(Device& device, VeskHandle commandBuffer, VkPipelineBindPoint bindPoint, VeskHandle set,
                           const uint32_t* dynamicOffsets);

// The slots' set index is not read: the pipeline layout names the push set.
VeskResult cmdGraphicsPushDescriptors(VeskDevice* device, VeskHandle commandBuffer, uint32_t setIndex, VeskHandle set,
                                      const uint32_t* dynamicOffsets);
VeskResult cmdComputePushDescriptors(VeskDevice* device, VeskHandle commandBuffer, uint32_t setIndex, VeskHandle set,
                                     const uint32_t* dynamicOffsets);

}  // namespace vesk::vulkan
