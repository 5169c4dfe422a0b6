// Mesh-shading pipelines of the Vulkan backend and the mesh draws of a graphics pass.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// Mesh pipelines live among the graphics pipelines: they bind and are destroyed as those are.
VeskResult createMeshPipeline(VeskDevice* device, const VeskMeshPipelineDesc* desc, VeskHandle* pipeline);
VeskResult cmdDrawMeshTasks(VeskDevice* device, VeskHandle commandBuffer, uint32_t x, uint32_t y, uint32_t z);

constexpr void addMeshOps(VeskDeviceOps& ops) {
    ops.createMeshPipeline = &createMeshPipeline;
    ops.cmdDrawMeshTasks = &cmdDrawMeshTasks;
}

}  // namespace vesk::vulkan
