// Ray-tracing pipelines of the Vulkan backend, with the group handles their binding tables copy.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createRayTracingPipeline(VeskDevice* device, const VeskRayTracingPipelineDesc* desc, VeskHandle* pipeline);
VeskResult destroyRayTracingPipeline(VeskDevice* device, VeskHandle pipeline);

// Destroys every ray-tracing pipeline still live.
void destroyRayTracingPipelineObjects(Device& device);

constexpr void addRayTracingPipelineOps(VeskDeviceOps& ops) {
    ops.createRayTracingPipeline = &createRayTracingPipeline;
    ops.destroyRayTracingPipeline = &destroyRayTracingPipeline;
}

}  // namespace vesk::vulkan
