// Compute pipelines and compute passes of the Vulkan backend.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createComputePipeline(VeskDevice* device, const VeskComputePipelineDesc* desc, VeskHandle* pipeline);
VeskResult destroyComputePipeline(VeskDevice* device, VeskHandle pipeline);
VeskResult cmdBeginComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult cmdComputeSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline);
VeskResult cmdComputeDispatch(VeskDevice* device, VeskHandle commandBuffer, uint32_t x, uint32_t y, uint32_t z);
VeskResult cmdEndComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);

// Destroys every compute pipeline still live.
void destroyComputePipelineObjects(Device& device);

}  // namespace vesk::vulkan
