/*
 * Records graphics state and draws into Vulkan command buffers. Each entry point casts the opaque
 * device pointer to Device, resolves the handles it was given through the device's pools and then
 * records a single Vulkan command, or returns an error with nothing recorded. The layout setter
 * differs: it records no command and only notes the layout handle on the command buffer record.
 * State set here stays in the command buffer, so a caller binds the pipeline and its buffers and
 * sets viewport and scissor before the draws that use them.
 */
#include "render/vesk/vulkan/draw_commands.h"

#include "render/vesk/vulkan/scratch.h"

namespace vesk::vulkan {

namespace {

// Folds a handle that does not resolve into VK_NULL_HANDLE, so callers have one value to test. The
// layout setter looks the record up itself because it has to write to it.
VkCommandBuffer commandsOf(Device& device, VeskHandle handle) {
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    return record == nullptr ? VK_NULL_HANDLE : record->buffer;
}

}  // namespace

VeskResult cmdSetPipelineLayout(VeskDevice* object, VeskHandle handle, VeskHandle layout) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr || device.pipelineLayouts.lookup(layout) == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The handle is stored, not the Vulkan layout behind it, so code that reads this field has to
    // look it up again. A later call simply replaces it.
    record->pipelineLayout = layout;
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsSetPipeline(VeskDevice* object, VeskHandle handle, VeskHandle pipelineHandle) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    // Mesh pipelines sit in this same pool, so they are bound through here too.
    const VkPipeline* pipeline = device.graphicsPipelines.lookup(pipelineHandle);
    if (commands == VK_NULL_HANDLE || pipeline == nullptr) return VESK_ERROR_INVALID_HANDLE;
    device.vk.vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, *pipeline);
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsSetVertexBuffers(VeskDevice* object, VeskHandle handle, uint32_t firstBinding,
                                       uint32_t bindingCount, const VeskVertexBufferBinding* bindings) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    // Vulkan requires at least one binding per call, so an empty list is refused rather than
    // passed on.
    if (commands == VK_NULL_HANDLE || bindingCount == 0 || bindings == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // All bindings are checked before anything is taken or recorded. The filling loop below relies
    // on this when it dereferences its lookups without a null test.
    for (uint32_t i = 0; i < bindingCount; ++i) {
        const BufferRecord* buffer = device.buffers.lookup(bindings[i].buffer);
        // The offset must lie strictly inside the buffer: with a size of 256, offset 255 passes
        // and 256 is refused.
        if (buffer == nullptr || bindings[i].offset >= buffer->size) return VESK_ERROR_INVALID_HANDLE;
    }
    // Vulkan wants buffers and offsets as two parallel arrays, while the caller gives pairs. Each
    // take returns a position, which at turns into a pointer once both arrays have been taken.
    ScratchArrays scratch(device.scratch);
    const uint32_t buffers = scratch.take<VkBuffer>(bindingCount);
    const uint32_t offsets = scratch.take<VkDeviceSize>(bindingCount);
    // One test after both takes covers either of them; no element may be written before it.
    if (scratch.refused()) return VESK_ERROR_INVALID_HANDLE;
    for (uint32_t i = 0; i < bindingCount; ++i) {
        scratch.at<VkBuffer>(buffers)[i] = device.buffers.lookup(bindings[i].buffer)->buffer;
        scratch.at<VkDeviceSize>(offsets)[i] = bindings[i].offset;
    }
    device.vk.vkCmdBindVertexBuffers(commands, firstBinding, bindingCount, scratch.at<VkBuffer>(buffers),
                                     scratch.at<VkDeviceSize>(offsets));
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsSetIndexBuffer(VeskDevice* object, VeskHandle handle, const VeskIndexBufferBinding* binding) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    // Index types are 1 for 16-bit and 2 for 32-bit indices. With 0 and everything above 2 refused
    // here, the choice at the bind call needs only two cases.
    if (commands == VK_NULL_HANDLE || binding == nullptr || binding->indexType == 0 || binding->indexType > 2)
        return VESK_ERROR_INVALID_HANDLE;
    const BufferRecord* buffer = device.buffers.lookup(binding->buffer);
    if (buffer == nullptr || binding->offset >= buffer->size) return VESK_ERROR_INVALID_HANDLE;
    device.vk.vkCmdBindIndexBuffer(commands, buffer->buffer, binding->offset,
                                   binding->indexType == 1 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsSetViewport(VeskDevice* object, VeskHandle handle, const VeskViewport* viewport) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    if (commands == VK_NULL_HANDLE || viewport == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The values go through in Vulkan's own field order, with no flip of the y axis and no
    // clamping of the depth range.
    const VkViewport vulkan{viewport->x,      viewport->y,        viewport->width,
                            viewport->height, viewport->minDepth, viewport->maxDepth};
    device.vk.vkCmdSetViewport(commands, 0, 1, &vulkan);
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsSetScissor(VeskDevice* object, VeskHandle handle, int32_t x, int32_t y, uint32_t width,
                                 uint32_t height) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    // Vulkan refuses a negative corner.
    if (commands == VK_NULL_HANDLE || x < 0 || y < 0) return VESK_ERROR_INVALID_HANDLE;
    // The corner is signed and the extent unsigned in VkRect2D, which is why only the corner needs
    // a sign check.
    const VkRect2D scissor{{x, y}, {width, height}};
    device.vk.vkCmdSetScissor(commands, 0, 1, &scissor);
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsDraw(VeskDevice* object, VeskHandle handle, uint32_t vertexCount, uint32_t instanceCount,
                           uint32_t firstVertex, uint32_t firstInstance) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    if (commands == VK_NULL_HANDLE) return VESK_ERROR_INVALID_HANDLE;
    // Counts are not checked: a vertex or instance count of 0 is recorded and draws nothing.
    device.vk.vkCmdDraw(commands, vertexCount, instanceCount, firstVertex, firstInstance);
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsDrawIndexed(VeskDevice* object, VeskHandle handle, uint32_t indexCount, uint32_t instanceCount,
                                  uint32_t firstIndex, int32_t vertexOffset, uint32_t firstInstance) {
    Device& device = *static_cast<Device*>(object);
    const VkCommandBuffer commands = commandsOf(device, handle);
    if (commands == VK_NULL_HANDLE) return VESK_ERROR_INVALID_HANDLE;
    // Vulkan adds the signed vertexOffset to each index before fetching the vertex, so index 5
    // with an offset of -2 reads vertex 3.
    device.vk.vkCmdDrawIndexed(commands, indexCount, instanceCount, firstIndex, vertexOffset, firstInstance);
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan
