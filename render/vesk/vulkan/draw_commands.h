// Graphics-pass recording of the Vulkan backend: pipeline, vertex and index buffers, viewport,
// scissor and draws.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// One pipeline layout serves every bind point of a command buffer.
VeskResult cmdSetPipelineLayout(VeskDevice* device, VeskHandle commandBuffer, VeskHandle layout);
// Takes handles from createGraphicsPipeline and createMeshPipeline alike.
VeskResult cmdGraphicsSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline);
// Entry i of bindings goes to slot firstBinding + i, so a firstBinding of 2 with three entries
// fills slots 2, 3 and 4. One bad entry refuses the whole call.
VeskResult cmdGraphicsSetVertexBuffers(VeskDevice* device, VeskHandle commandBuffer, uint32_t firstBinding,
                                       uint32_t bindingCount, const VeskVertexBufferBinding* bindings);
VeskResult cmdGraphicsSetIndexBuffer(VeskDevice* device, VeskHandle commandBuffer,
                                     const VeskIndexBufferBinding* binding);
// Sets viewport 0 only; the structure is read during the call and need not outlive it.
VeskResult cmdGraphicsSetViewport(VeskDevice* device, VeskHandle commandBuffer, const VeskViewport* viewport);
// Sets scissor 0 only.
VeskResult cmdGraphicsSetScissor(VeskDevice* device, VeskHandle commandBuffer, int32_t x, int32_t y, uint32_t width,
                                 uint32_t height);
// Fails only when the command buffer handle does not resolve; the bound state is not examined.
VeskResult cmdGraphicsDraw(VeskDevice* device, VeskHandle commandBuffer, uint32_t vertexCount, uint32_t instanceCount,
                           uint32_t firstVertex, uint32_t firstInstance);
// Reads its indices from the buffer last given to cmdGraphicsSetIndexBuffer.
VeskResult cmdGraphicsDrawIndexed(VeskDevice* device, VeskHandle commandBuffer, uint32_t indexCount,
                                  uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
                                  uint32_t firstInstance);

}  // namespace vesk::vulkan
