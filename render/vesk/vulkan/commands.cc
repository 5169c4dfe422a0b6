#include "render/vesk/vulkan/commands.h"

#include <vector>

#include "render/vesk/vulkan/scratch.h"

namespace vesk::vulkan {

namespace {

constexpr VkPipelineStageFlags kShaderStages =
    VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_TESSELLATION_CONTROL_SHADER_BIT |
    VK_PIPELINE_STAGE_TESSELLATION_EVALUATION_SHADER_BIT | VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT |
    VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT |
    VK_PIPELINE_STAGE_TASK_SHADER_BIT_EXT | VK_PIPELINE_STAGE_MESH_SHADER_BIT_EXT |
    VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR;

constexpr uint32_t kPassNone = 0;
constexpr uint32_t kPassCopy = 4;

// Records each group of a barrier description as one pipeline barrier; 24 when a buffer or
// texture it names is not live, before anything is recorded.
VeskResult recordBarriers(Device& device, VkCommandBuffer commandBuffer, const VeskBarrierDesc* desc) {
    if (desc == nullptr) return VESK_SUCCESS;
    for (uint32_t g = 0; g < desc->groupCount; ++g) {
        const VeskBarrierGroup& group = desc->groups[g];
        // No texture or event is made by this backend yet, so none named here is live.
        if (group.textureBarrierCount != 0 || group.event != 0) return VESK_ERROR_INVALID_HANDLE;
        for (uint32_t b = 0; b < group.bufferBarrierCount; ++b)
            if (device.buffers.lookup(group.bufferBarriers[b].buffer) == nullptr) return VESK_ERROR_INVALID_HANDLE;
    }
    for (uint32_t g = 0; g < desc->groupCount; ++g) {
        const VeskBarrierGroup& group = desc->groups[g];
        VkPipelineStageFlags source = vulkanStages(group.sourceStages) & device.availableStages;
        VkPipelineStageFlags destination = vulkanStages(group.destinationStages) & device.availableStages;
        if (source == 0) source = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
        if (destination == 0) destination = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
        ScratchArrays scratch(device.scratch);
        const uint32_t barriers = scratch.take<VkBufferMemoryBarrier>(group.bufferBarrierCount);
        for (uint32_t b = 0; b < group.bufferBarrierCount; ++b) {
            const VeskBufferBarrier& barrier = group.bufferBarriers[b];
            const BufferRecord& buffer = *device.buffers.lookup(barrier.buffer);
            auto& vulkan = scratch.at<VkBufferMemoryBarrier>(barriers)[b];
            vulkan = vkStruct<VkBufferMemoryBarrier>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER);
            vulkan.srcAccessMask = bufferSourceAccess(barrier.before, source);
            vulkan.dstAccessMask = bufferDestinationAccess(barrier.after, buffer.usage, destination);
            vulkan.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            vulkan.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            vulkan.buffer = buffer.buffer;
            vulkan.offset = 0;
            vulkan.size = VK_WHOLE_SIZE;
        }
        device.vk.vkCmdPipelineBarrier(commandBuffer, source, destination, 0, 0, nullptr, group.bufferBarrierCount,
                                       scratch.at<VkBufferMemoryBarrier>(barriers), 0, nullptr);
    }
    return VESK_SUCCESS;
}

}  // namespace

VkPipelineStageFlags vulkanStages(uint32_t stageSet) {
    constexpr VkPipelineStageFlags bits[8] = {
        VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT,
        VK_PIPELINE_STAGE_MESH_SHADER_BIT_EXT | VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT,
        VK_PIPELINE_STAGE_TASK_SHADER_BIT_EXT | VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT,
        VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
        VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT,
        VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR,
        VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR,
        VK_PIPELINE_STAGE_TRANSFER_BIT,
    };
    VkPipelineStageFlags stages = 0;
    for (uint32_t bit = 0; bit < 8; ++bit)
        if (stageSet >> bit & 1) stages |= bits[bit];
    return stages;
}

VkAccessFlags bufferSourceAccess(uint32_t state, VkPipelineStageFlags stages) {
    VkAccessFlags access = 0;
    if (state == VESK_BUFFER_STATE_SHADER_WRITE) {
        if (stages & VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR)
            access |= VK_ACCESS_ACCELERATION_STRUCTURE_WRITE_BIT_KHR;
        if (stages & kShaderStages) access |= VK_ACCESS_SHADER_WRITE_BIT;
    }
    if (state == VESK_BUFFER_STATE_COPY_DESTINATION && (stages & VK_PIPELINE_STAGE_TRANSFER_BIT))
        access |= VK_ACCESS_TRANSFER_WRITE_BIT;
    return access;
}

VkAccessFlags bufferDestinationAccess(uint32_t state, uint32_t usage, VkPipelineStageFlags stages) {
    VkAccessFlags access = 0;
    const bool build = stages & VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
    const bool shaders = stages & kShaderStages;
    const bool vertexInput = stages & VK_PIPELINE_STAGE_VERTEX_INPUT_BIT;
    if (state == VESK_BUFFER_STATE_SHADER_WRITE) {
        if (build)
            access |= VK_ACCESS_ACCELERATION_STRUCTURE_READ_BIT_KHR | VK_ACCESS_ACCELERATION_STRUCTURE_WRITE_BIT_KHR;
        if (shaders) access |= VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
        return access;
    }
    if (state == VESK_BUFFER_STATE_COPY_DESTINATION)
        return (stages & VK_PIPELINE_STAGE_TRANSFER_BIT) ? VK_ACCESS_TRANSFER_WRITE_BIT : 0;
    if ((usage & VESK_BUFFER_USAGE_INDEX) && vertexInput) {
        access |= VK_ACCESS_INDEX_READ_BIT;
        if (usage & VESK_BUFFER_USAGE_VERTEX) access |= VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT;
    } else if ((usage & VESK_BUFFER_USAGE_VERTEX) && vertexInput) {
        access |= VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT;
    }
    if ((usage & VESK_BUFFER_USAGE_UNIFORM) && shaders) access |= VK_ACCESS_UNIFORM_READ_BIT;
    if ((usage & VESK_BUFFER_USAGE_STORAGE) && shaders) access |= VK_ACCESS_SHADER_READ_BIT;
    if ((usage & VESK_BUFFER_USAGE_INDIRECT) && (stages & VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT))
        access |= VK_ACCESS_INDIRECT_COMMAND_READ_BIT;
    if ((usage & VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT) && build) access |= VK_ACCESS_SHADER_READ_BIT;
    if ((usage & VESK_BUFFER_USAGE_COPY_SOURCE) && (stages & VK_PIPELINE_STAGE_TRANSFER_BIT))
        access |= VK_ACCESS_TRANSFER_READ_BIT;
    return access;
}

VeskResult createCommandAllocator(VeskDevice* object, VeskHandle queueHandle, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    QueueRecord* queue = device.queues.lookup(queueHandle);
    if (queue == nullptr || out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    info.queueFamilyIndex = queue->family;
    VkCommandPool pool = VK_NULL_HANDLE;
    if (device.vk.vkCreateCommandPool(device.device, &info, nullptr, &pool) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    return keepRecord(device.commandAllocators, CommandAllocatorRecord{pool}, out,
                      [&] { device.vk.vkDestroyCommandPool(device.device, pool, nullptr); });
}

VeskResult createCommandBuffer(VeskDevice* object, VeskHandle allocatorHandle, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    CommandAllocatorRecord* allocator = device.commandAllocators.lookup(allocatorHandle);
    if (allocator == nullptr || out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    info.commandPool = allocator->pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkCommandBuffer buffer = VK_NULL_HANDLE;
    if (device.vk.vkAllocateCommandBuffers(device.device, &info, &buffer) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    return keepRecord(device.commandBuffers, CommandBufferRecord{buffer, 0, {0, 0, 0}, kPassNone, allocatorHandle}, out,
                      [&] { device.vk.vkFreeCommandBuffers(device.device, allocator->pool, 1, &buffer); });
}

VeskResult destroyCommandBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* found = device.commandBuffers.lookup(handle);
    if (found == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const CommandBufferRecord record = *found;
    device.commandBuffers.release(handle);
    CommandAllocatorRecord* allocator = device.commandAllocators.lookup(record.allocator);
    if (allocator != nullptr) device.vk.vkFreeCommandBuffers(device.device, allocator->pool, 1, &record.buffer);
    return VESK_SUCCESS;
}

VeskResult destroyCommandAllocator(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    CommandAllocatorRecord* found = device.commandAllocators.lookup(handle);
    if (found == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const VkCommandPool pool = found->pool;
    // The pool's command buffers go with it, so their handles must stop resolving too.
    std::vector<VeskHandle> orphans;
    device.commandBuffers.forEachHandle([&](VeskHandle buffer, CommandBufferRecord& record) {
        if (record.allocator == handle) orphans.push_back(buffer);
    });
    for (VeskHandle orphan : orphans) device.commandBuffers.release(orphan);
    device.commandAllocators.release(handle);
    device.vk.vkDestroyCommandPool(device.device, pool, nullptr);
    return VESK_SUCCESS;
}

void destroyCommandObjects(Device& device) {
    device.commandAllocators.forEach([&device](CommandAllocatorRecord& record) {
        device.vk.vkDestroyCommandPool(device.device, record.pool, nullptr);
    });
}

VeskResult resetCommandAllocator(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    CommandAllocatorRecord* allocator = device.commandAllocators.lookup(handle);
    if (allocator == nullptr) return VESK_ERROR_INVALID_HANDLE;
    return device.vk.vkResetCommandPool(device.device, allocator->pool, 0) == VK_SUCCESS ? VESK_SUCCESS
                                                                                         : VESK_ERROR_BACKEND;
}

VeskResult beginCommandBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    record->passState = kPassNone;
    return device.vk.vkBeginCommandBuffer(record->buffer, &info) == VK_SUCCESS ? VESK_SUCCESS : VESK_ERROR_BACKEND;
}

VeskResult endCommandBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    record->passState = kPassNone;
    return device.vk.vkEndCommandBuffer(record->buffer) == VK_SUCCESS ? VESK_SUCCESS : VESK_ERROR_BACKEND;
}

VeskResult cmdBeginCopyPass(VeskDevice* object, VeskHandle handle, const VeskBarrierDesc* barriers) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    if (const VeskResult result = recordBarriers(device, record->buffer, barriers); result != VESK_SUCCESS)
        return result;
    record->passState = kPassCopy;
    return VESK_SUCCESS;
}

VeskResult cmdEndCopyPass(VeskDevice* object, VeskHandle handle, const VeskBarrierDesc* barriers) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    record->passState = kPassNone;
    // Copied bytes become visible to the host that reads them after its wait: a semaphore wait
    // alone covers only the device's own accesses.
    auto visible = vkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    visible.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    visible.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    device.vk.vkCmdPipelineBarrier(record->buffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                                   &visible, 0, nullptr, 0, nullptr);
    return recordBarriers(device, record->buffer, barriers);
}

VeskResult cmdCopyBuffer(VeskDevice* object, VeskHandle handle, VeskHandle sourceHandle, uint64_t sourceOffset,
                         VeskHandle destinationHandle, uint64_t destinationOffset, uint64_t size) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    BufferRecord* source = device.buffers.lookup(sourceHandle);
    BufferRecord* destination = device.buffers.lookup(destinationHandle);
    if (record == nullptr || source == nullptr || destination == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const VkBufferCopy region{sourceOffset, destinationOffset, size};
    device.vk.vkCmdCopyBuffer(record->buffer, source->buffer, destination->buffer, 1, &region);
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan
