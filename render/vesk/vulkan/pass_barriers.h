// Shader-write barriers inside compute and ray-tracing passes of the Vulkan backend.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// One pipeline barrier from the pass's shader stage to itself: listed buffers whole and listed
// textures in the general layout (all their mips and layers) go from shader writes to shader
// reads and writes. 24, with nothing recorded, when a handle is not live.
VeskResult recordPassBarrier(Device& device, VeskHandle commandBuffer, const VeskPassBarrierDesc* desc,
                             VkPipelineStageFlags stage);

VeskResult cmdComputeShaderWriteBarrier(VeskDevice* device, VeskHandle commandBuffer, const VeskPassBarrierDesc* desc);

}  // namespace vesk::vulkan
