/*
 * Records Vulkan command buffers: barriers, copy and graphics passes, and copies between buffers
 * and textures, along with the life of command pools and the buffers allocated from them. Handles
 * are resolved through the device's tables, and arguments are checked before the commands that
 * depend on them are recorded. Barrier descriptions turn into stage masks first, then into access
 * masks limited to those stages, because Vulkan rejects an access that no named stage can perform.
 * Passes begin and end by recording the caller's barriers and noting the kind of pass in the
 * command buffer's record. Copies expect their textures to have been moved into the transfer
 * layouts by such barriers beforehand.
 */
#include "render/vesk/vulkan/commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/vesk/copy_layout.h"
#include "render/vesk/vulkan/scratch.h"
#include "render/vesk/vulkan/texture_copy.h"
#include "render/vesk/vulkan/textures.h"

namespace vesk::vulkan {

namespace {

// The stages that run shaders. The access functions test against this mask to decide whether
// shader read and write bits are allowed, so a stage left out here would get no shader access from
// them.
constexpr VkPipelineStageFlags kShaderStages =
    VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_TESSELLATION_CONTROL_SHADER_BIT |
    VK_PIPELINE_STAGE_TESSELLATION_EVALUATION_SHADER_BIT | VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT |
    VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT |
    VK_PIPELINE_STAGE_TASK_SHADER_BIT_EXT | VK_PIPELINE_STAGE_MESH_SHADER_BIT_EXT |
    VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR;

// Values of passState in a command buffer's record. beginPass takes its value from the caller, so
// these need not be the only ones stored.
constexpr uint32_t kPassNone = 0;
constexpr uint32_t kPassGraphics = 1;
constexpr uint32_t kPassCopy = 4;

constexpr VkPipelineStageFlags kAttachmentOutput = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
// Depth and stencil tests can run before or after the fragment shader, so a dependency on them has
// to name both stages.
constexpr VkPipelineStageFlags kFragmentTests =
    VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;

// Checks a whole description before any of it is recorded, so a bad last group cannot leave the
// earlier groups in the command buffer. recordBarriers relies on this when it dereferences its
// lookups without testing them.
VeskResult checkBarriers(Device& device, const VeskBarrierDesc& desc) {
    if (desc.groupCount > 0 && desc.groups == nullptr) return VESK_ERROR_INVALID_HANDLE;
    for (uint32_t g = 0; g < desc.groupCount; ++g) {
        const VeskBarrierGroup& group = desc.groups[g];
        if ((group.bufferBarrierCount > 0 && group.bufferBarriers == nullptr) ||
            (group.textureBarrierCount > 0 && group.textureBarriers == nullptr))
            return VESK_ERROR_INVALID_HANDLE;
        // Every group's arrays must fit the scratch area before the first group is recorded.
        ScratchArrays trial(device.scratch);
        // The same two takes, in the same order, as recordBarriers makes for the group. trial
        // lives for one turn of the loop, matching the per-group scratch there, so groups are
        // measured one at a time and not as a sum.
        trial.take<VkBufferMemoryBarrier>(group.bufferBarrierCount);
        trial.take<VkImageMemoryBarrier>(group.textureBarrierCount);
        if (trial.refused()) return VESK_ERROR_INVALID_HANDLE;
        // An event handle of 0 means an ordinary pipeline barrier, and eventOperation is then
        // ignored. With an event, 0 sets it and 1 waits on it.
        if (group.event != 0 && (device.events.lookup(group.event) == nullptr || group.eventOperation > 1))
            return VESK_ERROR_INVALID_HANDLE;
        for (uint32_t b = 0; b < group.bufferBarrierCount; ++b)
            if (device.buffers.lookup(group.bufferBarriers[b].buffer) == nullptr) return VESK_ERROR_INVALID_HANDLE;
        for (uint32_t t = 0; t < group.textureBarrierCount; ++t) {
            const VeskTextureBarrier& barrier = group.textureBarriers[t];
            const TextureRecord* texture = device.textures.lookup(barrier.texture);
            // Texture states run from 0 to 7. The mip and layer ranges are checked against the
            // texture because they go into the image barrier's subresource range unchanged.
            if (texture == nullptr || barrier.before > 7 || barrier.after > 7 ||
                !withinTexture(barrier.baseMipLevel, barrier.mipLevelCount, texture->mipLevels) ||
                !withinTexture(barrier.baseArrayLayer, barrier.arrayLayerCount, texture->arrayLayers))
                return VESK_ERROR_INVALID_HANDLE;
        }
    }
    return VESK_SUCCESS;
}

}  // namespace

// Turns each group into one Vulkan command: an event set, an event wait followed by a reset, or a
// pipeline barrier. A null description is valid and records nothing. Groups are recorded in order,
// and a refused description records none of them.
VeskResult recordBarriers(Device& device, VkCommandBuffer commandBuffer, const VeskBarrierDesc* desc) {
    if (desc == nullptr) return VESK_SUCCESS;
    if (const VeskResult result = checkBarriers(device, *desc); result != VESK_SUCCESS) return result;
    for (uint32_t g = 0; g < desc->groupCount; ++g) {
        const VeskBarrierGroup& group = desc->groups[g];
        // The group's stages are only the starting point: attachment and swapchain states add the
        // stages their accesses happen in, which the caller need not list. Buffer barriers add
        // none, so their stages must come from the group.
        VkPipelineStageFlags source = vulkanStages(group.sourceStages);
        VkPipelineStageFlags destination = vulkanStages(group.destinationStages);
        for (uint32_t t = 0; t < group.textureBarrierCount; ++t) {
            const VeskTextureBarrier& barrier = group.textureBarriers[t];
            const TextureRecord& texture = *device.textures.lookup(barrier.texture);
            source |= textureSourceStages(barrier.before, texture.format, texture.swapchainImage);
            destination |= textureDestinationStages(barrier.after, texture.format);
        }
        // Stages the device lacks are dropped, since naming a stage whose feature is not enabled
        // is invalid. This must come before the access masks are worked out, so that they cannot
        // refer to a dropped stage.
        source &= device.availableStages;
        destination &= device.availableStages;
        // Stage masks of 0 are not allowed here without a newer feature, so an empty side gets a
        // stage that waits for nothing or holds nothing back. For example, a fresh texture that is
        // not a swapchain image, with no source stages given, ends up with top of pipe.
        if (source == 0) source = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
        if (destination == 0) destination = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
        const VkEvent event = group.event != 0 ? *device.events.lookup(group.event) : VK_NULL_HANDLE;
        // Setting an event records no barriers: its waiter carries them.
        if (event != VK_NULL_HANDLE && group.eventOperation == 0) {
            // The event is set once the source stages finish. Vulkan expects the later wait to
            // name the same source stages, so the setting group and the waiting group must arrive
            // at equal masks, including the stages their texture states add.
            device.vk.vkCmdSetEvent(commandBuffer, event, source);
            continue;
        }

        // Vulkan reads these arrays only during the command call, so scratch space held for one
        // turn of the loop is enough.
        ScratchArrays scratch(device.scratch);
        const uint32_t buffers = scratch.take<VkBufferMemoryBarrier>(group.bufferBarrierCount);
        const uint32_t images = scratch.take<VkImageMemoryBarrier>(group.textureBarrierCount);
        for (uint32_t b = 0; b < group.bufferBarrierCount; ++b) {
            const VeskBufferBarrier& barrier = group.bufferBarriers[b];
            const BufferRecord& buffer = *device.buffers.lookup(barrier.buffer);
            auto& vulkan = scratch.at<VkBufferMemoryBarrier>(buffers)[b];
            vulkan = vkStruct<VkBufferMemoryBarrier>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER);
            vulkan.srcAccessMask = bufferSourceAccess(barrier.before, source);
            vulkan.dstAccessMask = bufferDestinationAccess(barrier.after, buffer.usage, destination);
            // Ignored on both sides means no queue family ownership transfer: the barrier only
            // orders and makes visible accesses on one queue family.
            vulkan.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            vulkan.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            vulkan.buffer = buffer.buffer;
            // The barrier covers the whole buffer, so callers cannot synchronise just a part of
            // one.
            vulkan.offset = 0;
            vulkan.size = VK_WHOLE_SIZE;
        }
        for (uint32_t t = 0; t < group.textureBarrierCount; ++t) {
            const VeskTextureBarrier& barrier = group.textureBarriers[t];
            const TextureRecord& texture = *device.textures.lookup(barrier.texture);
            auto& vulkan = scratch.at<VkImageMemoryBarrier>(images)[t];
            vulkan = vkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
            vulkan.srcAccessMask = textureSourceAccess(barrier.before, texture.format, source);
            vulkan.dstAccessMask = textureDestinationAccess(barrier.after, texture.format, destination);
            // An old layout of undefined lets Vulkan discard the texture's contents, so before
            // must name the real state whenever the contents are still needed.
            vulkan.oldLayout = textureLayout(barrier.before, texture.format);
            vulkan.newLayout = textureLayout(barrier.after, texture.format);
            vulkan.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            vulkan.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            vulkan.image = texture.image;
            vulkan.subresourceRange = {texture.aspect, barrier.baseMipLevel, barrier.mipLevelCount,
                                       barrier.baseArrayLayer, barrier.arrayLayerCount};
        }
        // The wait carries the barriers that were skipped when the event was set, so layout
        // changes happen here and not at the set.
        if (event != VK_NULL_HANDLE) {
            device.vk.vkCmdWaitEvents(commandBuffer, 1, &event, source, destination, 0, nullptr,
                                      group.bufferBarrierCount, scratch.at<VkBufferMemoryBarrier>(buffers),
                                      group.textureBarrierCount, scratch.at<VkImageMemoryBarrier>(images));
            // An event stays set until reset: unset once waited on, the same set and wait recorded
            // again synchronise again instead of passing at once.
            device.vk.vkCmdResetEvent(commandBuffer, event, destination);
        } else {
            device.vk.vkCmdPipelineBarrier(commandBuffer, source, destination, 0, 0, nullptr, group.bufferBarrierCount,
                                           scratch.at<VkBufferMemoryBarrier>(buffers), group.textureBarrierCount,
                                           scratch.at<VkImageMemoryBarrier>(images));
        }
    }
    return VESK_SUCCESS;
}

// The layout a texture has in a given state. The two sides of a transition must agree on it, so
// the after state of one barrier has to be the before state of the next one on the same texture.
VkImageLayout textureLayout(uint32_t state, uint32_t format) {
    switch (state) {
        case VESK_TEXTURE_STATE_RENDER_TARGET:
        case VESK_TEXTURE_STATE_COLOR_ATTACHMENT:
            // A format of 0 gives no way to choose between a depth and a colour layout, so it
            // falls back to undefined.
            if (format == 0) return VK_IMAGE_LAYOUT_UNDEFINED;
            return isDepthFormat(format) ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL
                                         : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        case VESK_TEXTURE_STATE_GENERAL:
            return VK_IMAGE_LAYOUT_GENERAL;
        case VESK_TEXTURE_STATE_SHADER_READ:
            return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        // copyBetween names this layout and the next one directly, so a texture must be in the
        // matching copy state when a copy is recorded.
        case VESK_TEXTURE_STATE_COPY_SOURCE:
            return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        case VESK_TEXTURE_STATE_COPY_DESTINATION:
            return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        case VESK_TEXTURE_STATE_PRESENT:
            return VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        // Undefined and unrecognised states both end here. checkBarriers refuses values above 7
        // before recordBarriers calls this.
        default:
            return VK_IMAGE_LAYOUT_UNDEFINED;
    }
}

// Stages that earlier work on the texture may still be running in, as far as the state alone
// tells. States that return 0, such as shader read or copy, depend on the stages given in the
// group.
VkPipelineStageFlags textureSourceStages(uint32_t state, uint32_t format, bool swapchainImage) {
    switch (state) {
        case VESK_TEXTURE_STATE_UNDEFINED:
        case VESK_TEXTURE_STATE_PRESENT:
            // Colour output as the source lets the layout change of a swapchain image chain after
            // a semaphore wait at that same stage. Top of pipe would not, and the change could
            // then start before the image is available.
            return swapchainImage ? kAttachmentOutput : 0;
        case VESK_TEXTURE_STATE_RENDER_TARGET:
            return VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | (isDepthFormat(format) ? kFragmentTests : 0);
        case VESK_TEXTURE_STATE_COLOR_ATTACHMENT:
            return VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        default:
            return 0;
    }
}

// Stages that must wait before using the texture in its new state. A depth target is first touched
// by the fragment tests and a colour target by colour output; other states add nothing to the
// group's stages.
VkPipelineStageFlags textureDestinationStages(uint32_t state, uint32_t format) {
    if (state == VESK_TEXTURE_STATE_RENDER_TARGET) return isDepthFormat(format) ? kFragmentTests : kAttachmentOutput;
    return state == VESK_TEXTURE_STATE_COLOR_ATTACHMENT ? kAttachmentOutput : 0;
}

// Only writes are reported, because a source access mask exists to make writes available; earlier
// reads need just the stage dependency. Each bit is given only when a stage that can perform it is
// in stages, so general with only the transfer stage yields 0.
VkAccessFlags textureSourceAccess(uint32_t state, uint32_t format, VkPipelineStageFlags stages) {
    const bool attachmentOutput = stages & VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    switch (state) {
        case VESK_TEXTURE_STATE_RENDER_TARGET:
            if (isDepthFormat(format))
                return (stages & kFragmentTests) ? VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT : 0;
            return attachmentOutput ? VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT : 0;
        case VESK_TEXTURE_STATE_GENERAL:
            return (stages & kShaderStages) ? VK_ACCESS_SHADER_WRITE_BIT : 0;
        case VESK_TEXTURE_STATE_COPY_DESTINATION:
            return (stages & VK_PIPELINE_STAGE_TRANSFER_BIT) ? VK_ACCESS_TRANSFER_WRITE_BIT : 0;
        case VESK_TEXTURE_STATE_COLOR_ATTACHMENT:
            return attachmentOutput ? VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT : 0;
        default:
            return 0;
    }
}

// Unlike the source side, reads count here, since the new use must see what was written before.
// Each access again needs a matching stage: shader read with the fragment stage gives the shader
// read bit, but with only the transfer stage it gives 0.
VkAccessFlags textureDestinationAccess(uint32_t state, uint32_t format, VkPipelineStageFlags stages) {
    const bool attachmentOutput = stages & VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    const bool shaders = stages & kShaderStages;
    const bool transfer = stages & VK_PIPELINE_STAGE_TRANSFER_BIT;
    // Read is included because blending, and loading the old contents, read the attachment before
    // writing it.
    constexpr VkAccessFlags colour = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    switch (state) {
        case VESK_TEXTURE_STATE_RENDER_TARGET:
            if (isDepthFormat(format))
                return (stages & kFragmentTests)
                           ? VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT
                           : 0;
            return attachmentOutput ? colour : 0;
        case VESK_TEXTURE_STATE_GENERAL:
            return shaders ? VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT : 0;
        case VESK_TEXTURE_STATE_SHADER_READ:
            return shaders ? VK_ACCESS_SHADER_READ_BIT : 0;
        case VESK_TEXTURE_STATE_COPY_SOURCE:
            return transfer ? VK_ACCESS_TRANSFER_READ_BIT : 0;
        case VESK_TEXTURE_STATE_COPY_DESTINATION:
            return transfer ? VK_ACCESS_TRANSFER_WRITE_BIT : 0;
        case VESK_TEXTURE_STATE_COLOR_ATTACHMENT:
            return attachmentOutput ? colour : 0;
        default:
            return 0;
    }
}

// Bit n of stageSet selects bits[n], and bits above 7 are ignored. For example, 144 has bits 4 and
// 7 set and gives compute, draw indirect and transfer. The result can name stages the device
// lacks; recordBarriers masks them out.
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

// Only the two writing states give an access. After any other state there is nothing to make
// available, and the barrier orders stages without naming a source access.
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

// In the writing states the access follows from the state alone. Any other state is treated as
// reading, and the buffer's usage bits decide which reads are possible, so the caller does not
// have to say how the buffer will be read.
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
    // A buffer may hold both indices and vertices, in which case both reads are added. Either one
    // needs the vertex input stage to be in the mask.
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
    // Vulkan counts the reading of geometry input during an acceleration structure build as a
    // shader read, not as an acceleration structure read.
    if ((usage & VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT) && build) access |= VK_ACCESS_SHADER_READ_BIT;
    if ((usage & VESK_BUFFER_USAGE_COPY_SOURCE) && (stages & VK_PIPELINE_STAGE_TRANSFER_BIT))
        access |= VK_ACCESS_TRANSFER_READ_BIT;
    return access;
}

// The pool belongs to the queue's family, so command buffers allocated from it may be submitted
// only to queues of that family. No flags are set, so its buffers cannot be reset one by one: they
// are reset together by resetCommandAllocator.
VeskResult createCommandAllocator(VeskDevice* object, VeskHandle queueHandle, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    QueueRecord* queue = device.queues.lookup(queueHandle);
    if (queue == nullptr || out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    // Only the family is taken from the queue; two queues of one family would give interchangeable
    // pools.
    info.queueFamilyIndex = queue->family;
    VkCommandPool pool = VK_NULL_HANDLE;
    if (device.vk.vkCreateCommandPool(device.device, &info, nullptr, &pool) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    return keepRecord(device.commandAllocators, CommandAllocatorRecord{pool}, out,
                      [&] { device.vk.vkDestroyCommandPool(device.device, pool, nullptr); });
}

// The record stores the allocator's handle rather than its pool, so that destroying the buffer can
// find out whether the allocator is still there.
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
    return keepRecord(device.commandBuffers,
                      CommandBufferRecord{buffer, 0, {0, 0, 0}, kPassNone, allocatorHandle, {0, 0, 0}}, out,
                      [&] { device.vk.vkFreeCommandBuffers(device.device, allocator->pool, 1, &buffer); });
}

VeskResult destroyCommandBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.commandBuffers, handle, [&device](const CommandBufferRecord& record) {
        // Freeing needs the pool. If the allocator no longer resolves, its pool has already taken
        // the command buffer with it, and freeing it again would be invalid.
        CommandAllocatorRecord* allocator = device.commandAllocators.lookup(record.allocator);
        if (allocator != nullptr) device.vk.vkFreeCommandBuffers(device.device, allocator->pool, 1, &record.buffer);
    });
}

VeskResult destroyCommandAllocator(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    CommandAllocatorRecord* found = device.commandAllocators.lookup(handle);
    if (found == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // Copied out before the release below, because found points into the table.
    const VkCommandPool pool = found->pool;
    // The pool's command buffers go with it, so their handles must stop resolving too.
    std::vector<VeskHandle> orphans;
    // Handles are gathered first and released after the walk, so the table does not change while
    // it is being iterated.
    device.commandBuffers.forEachHandle([&](VeskHandle buffer, CommandBufferRecord& record) {
        if (record.allocator == handle) orphans.push_back(buffer);
    });
    for (VeskHandle orphan : orphans) device.commandBuffers.release(orphan);
    device.commandAllocators.release(handle);
    device.vk.vkDestroyCommandPool(device.device, pool, nullptr);
    return VESK_SUCCESS;
}

// Destroys the pools, and Vulkan frees their command buffers along with them. The records stay in
// their tables, so nothing may use these handles afterwards.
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
    // Resets every command buffer of the pool at once, and Vulkan requires that none of them is
    // still executing. With flags of 0 the pool keeps its memory for the next recordings.
    return device.vk.vkResetCommandPool(device.device, allocator->pool, 0) == VK_SUCCESS ? VESK_SUCCESS
                                                                                         : VESK_ERROR_BACKEND;
}

VeskResult beginCommandBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    // Each recording may be submitted only once; to run the commands again they must be recorded
    // again.
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // Clears what an abandoned recording may have left, such as a pass that was begun and never
    // ended.
    record->passState = kPassNone;
    return device.vk.vkBeginCommandBuffer(record->buffer, &info) == VK_SUCCESS ? VESK_SUCCESS : VESK_ERROR_BACKEND;
}

VeskResult endCommandBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    record->passState = kPassNone;
    // Recording commands return nothing, so errors met while recording, such as running out of
    // memory, are reported by this call.
    return device.vk.vkEndCommandBuffer(record->buffer) == VK_SUCCESS ? VESK_SUCCESS : VESK_ERROR_BACKEND;
}

// The barriers are recorded first and the state changes only if they are accepted, so a refused
// begin leaves the command buffer as it was.
VeskResult beginPass(VeskDevice* object, VeskHandle handle, const VeskBarrierDesc* barriers, uint32_t passState) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    if (const VeskResult result = recordBarriers(device, record->buffer, barriers); result != VESK_SUCCESS)
        return result;
    record->passState = passState;
    return VESK_SUCCESS;
}

VeskResult endPass(VeskDevice* object, VeskHandle handle, const VeskBarrierDesc* barriers) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The pass counts as over even if the barriers are then refused, unlike in cmdEndCopyPass,
    // which checks them first.
    record->passState = kPassNone;
    return recordBarriers(device, record->buffer, barriers);
}

VeskResult cmdBeginCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return beginPass(device, commandBuffer, barriers, kPassCopy);
}

// Ends the pass with a barrier of its own for the host, followed by the caller's. Both are
// recorded outside any render pass.
VeskResult cmdEndCopyPass(VeskDevice* object, VeskHandle handle, const VeskBarrierDesc* barriers) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The caller's barriers are checked before anything is recorded, so a refused end records
    // no host barrier either.
    if (barriers != nullptr)
        if (const VeskResult result = checkBarriers(device, *barriers); result != VESK_SUCCESS) return result;
    record->passState = kPassNone;
    // Copied bytes become visible to the host that reads them after its wait: a semaphore wait
    // alone covers only the device's own accesses.
    auto visible = vkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    visible.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    visible.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    // One global memory barrier is used because the copies' destinations are not tracked; it
    // covers every transfer write recorded earlier, in whatever buffer. The host must still wait
    // for the submission to finish before it reads.
    device.vk.vkCmdPipelineBarrier(record->buffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                                   &visible, 0, nullptr, 0, nullptr);
    // The same description was checked above, so this second check cannot refuse it after the host
    // barrier has been recorded.
    return recordBarriers(device, record->buffer, barriers);
}

// The usage bits given at creation are enforced here: the source must have copy source and the
// destination copy destination.
VeskResult cmdCopyBuffer(VeskDevice* object, VeskHandle handle, VeskHandle sourceHandle, uint64_t sourceOffset,
                         VeskHandle destinationHandle, uint64_t destinationOffset, uint64_t size) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    BufferRecord* source = device.buffers.lookup(sourceHandle);
    BufferRecord* destination = device.buffers.lookup(destinationHandle);
    if (record == nullptr || source == nullptr || destination == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // Both ranges lie inside their buffers (checked without wrapping), and one buffer's two ranges
    // do not overlap: Vulkan is never handed bytes outside a buffer.
    const auto inside = [size](uint64_t offset, const BufferRecord& buffer) {
        // For a buffer of 100 bytes and offset 60, a size of 50 is refused because only 40 remain.
        // Testing offset first keeps the subtraction from wrapping.
        return offset <= buffer.size && size <= buffer.size - offset;
    };
    // Ranges that merely touch are allowed: with size 16 and source 0, destination 16 passes while
    // destination 8 overlaps. The sums here may wrap for huge values, but inside refuses those
    // ranges anyway.
    const bool overlapping = sourceHandle == destinationHandle && sourceOffset < destinationOffset + size &&
                             destinationOffset < sourceOffset + size;
    // Vulkan does not accept a copy region of zero bytes, so an empty copy is an error here and
    // not a no-op.
    if (size == 0 || !(source->usage & VESK_BUFFER_USAGE_COPY_SOURCE) ||
        !(destination->usage & VESK_BUFFER_USAGE_COPY_DESTINATION) || !inside(sourceOffset, *source) ||
        !inside(destinationOffset, *destination) || overlapping)
        return VESK_ERROR_INVALID_HANDLE;
    const VkBufferCopy region{sourceOffset, destinationOffset, size};
    device.vk.vkCmdCopyBuffer(record->buffer, source->buffer, destination->buffer, 1, &region);
    return VESK_SUCCESS;
}

// Starts dynamic rendering into the framebuffer's views. The views are checked first, then the
// barriers are recorded, then rendering begins, so a refusal at either check records nothing. The
// barriers are expected to bring the attachments into the layouts named below.
VeskResult cmdBeginGraphicsPass(VeskDevice* object, VeskHandle handle, const VeskFramebufferDesc* framebuffer,
                                const VeskBarrierDesc* barriers) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr || framebuffer == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // A handle of 0 stands for no view and gives null without a lookup. The loops below check each
    // view, which lets attach dereference the result.
    const auto viewOf = [&](VeskHandle view) { return view == 0 ? nullptr : device.textureViews.lookup(view); };
    for (uint32_t i = 0; i < framebuffer->colorAttachmentCount; ++i) {
        const VeskRenderAttachment& attachment = framebuffer->colorAttachments[i];
        if (viewOf(attachment.view) == nullptr || (attachment.resolveView != 0 && !viewOf(attachment.resolveView)))
            return VESK_ERROR_INVALID_HANDLE;
    }
    if (framebuffer->depthAttachment != nullptr && viewOf(framebuffer->depthAttachment->view) == nullptr)
        return VESK_ERROR_INVALID_HANDLE;
    // Must come before vkCmdBeginRendering, because layout changes are not allowed once rendering
    // has begun.
    if (const VeskResult result = recordBarriers(device, record->buffer, barriers); result != VESK_SUCCESS)
        return result;

    constexpr VkAttachmentLoadOp loads[3] = {VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                             VK_ATTACHMENT_LOAD_OP_LOAD};
    uint32_t width = 0, height = 0;
    // Fills one attachment and, as a side effect, feeds the view's size into the render area, so
    // each attachment has to pass through here before renderArea is set.
    const auto attach = [&](const VeskRenderAttachment& attachment, VkImageLayout layout) {
        const TextureViewRecord& view = *viewOf(attachment.view);
        width = std::max(width, view.width);
        height = std::max(height, view.height);
        auto info = vkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        info.imageView = view.view;
        info.imageLayout = layout;
        // With a resolve view, the averaged samples are written to it at the end of the pass. It
        // is given the same layout as the attachment, so it must have been moved into that layout
        // too.
        if (attachment.resolveView != 0) {
            info.resolveMode = VK_RESOLVE_MODE_AVERAGE_BIT;
            info.resolveImageView = viewOf(attachment.resolveView)->view;
            info.resolveImageLayout = layout;
        }
        // 0 leaves the old contents undefined, 1 clears, and 2 or more loads: a value of 5 is
        // clamped to 2 rather than read past the array.
        info.loadOp = loads[std::min<uint32_t>(attachment.loadOp, 2)];
        // Only a value of 1 keeps the result; with any other, the contents are undefined after the
        // pass.
        info.storeOp = attachment.storeOp == 1 ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // The clear value is copied as raw bytes into Vulkan's union, so the same code serves
        // colours and depth-stencil values. Its layout must therefore match VkClearValue.
        std::memcpy(&info.clearValue, &attachment.clear, sizeof attachment.clear);
        return info;
    };
    ScratchArrays scratch(device.scratch);
    const uint32_t colours = scratch.take<VkRenderingAttachmentInfo>(framebuffer->colorAttachmentCount);
    for (uint32_t i = 0; i < framebuffer->colorAttachmentCount; ++i)
        scratch.at<VkRenderingAttachmentInfo>(colours)[i] =
            attach(framebuffer->colorAttachments[i], VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    auto info = vkStruct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
    // One layer is rendered, so only the first layer of each view is drawn to.
    info.layerCount = 1;
    info.colorAttachmentCount = framebuffer->colorAttachmentCount;
    info.pColorAttachments = scratch.at<VkRenderingAttachmentInfo>(colours);
    // Declared outside the branch because info keeps a pointer to it until vkCmdBeginRendering has
    // been called.
    VkRenderingAttachmentInfo depth{};
    if (framebuffer->depthAttachment != nullptr) {
        depth = attach(*framebuffer->depthAttachment, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
        info.pDepthAttachment = &depth;
        // A combined format uses one attachment for both aspects, so stencil shares the load,
        // store and clear settings of depth.
        if (viewOf(framebuffer->depthAttachment->view)->aspect & VK_IMAGE_ASPECT_STENCIL_BIT)
            info.pStencilAttachment = &depth;
    }
    info.renderArea = {{0, 0}, {width, height}};
    device.vk.vkCmdBeginRendering(record->buffer, &info);
    record->passState = kPassGraphics;
    return VESK_SUCCESS;
}

// The barriers are checked while rendering is still active, so a refused end records nothing and
// leaves the pass open. They are recorded only after rendering ends, since layout changes are not
// allowed inside it.
VeskResult cmdEndGraphicsPass(VeskDevice* object, VeskHandle handle, const VeskBarrierDesc* barriers) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    if (barriers != nullptr)
        if (const VeskResult result = checkBarriers(device, *barriers); result != VESK_SUCCESS) return result;
    device.vk.vkCmdEndRendering(record->buffer);
    record->passState = kPassNone;
    return recordBarriers(device, record->buffer, barriers);
}

namespace {

// Whether the buffer holds the region's blocks where Vulkan reads or writes them: rows of
// rowPitch bytes and slices (or layers) of sliceSize bytes from the offset, on the block size.
bool bufferRegionFits(const BufferRecord& buffer, const VeskBufferRegion& region, const VeskExtent3D& extent,
                      uint32_t layers, const CopyBlock& block) {
    // Sizes are rounded up to whole blocks: with 4 by 4 blocks, a 10 by 10 extent takes 3 columns
    // and 3 rows. The 64-bit sum cannot wrap for a width near the 32-bit limit.
    const uint64_t columns = (uint64_t{extent.width} + block.width - 1) / block.width;
    const uint64_t rows = (uint64_t{extent.height} + block.height - 1) / block.height;
    // These quotients are the same ones textureCopyRegion turns into Vulkan's row length and image
    // height, so the check measures what Vulkan will touch. The caller has already refused a block
    // size or row pitch of 0, which would divide by zero here.
    const uint64_t rowBlocks = region.rowPitch / block.bytes;
    const uint64_t sliceRows = region.sliceSize / region.rowPitch;
    // Vulkan takes the row length and image height in texels as 32-bit numbers.
    if (region.offset % block.bytes != 0 || rowBlocks < columns || sliceRows < rows ||
        rowBlocks * block.width > UINT32_MAX || sliceRows * block.height > UINT32_MAX)
        return false;
    // Below 2^32 slices of below 2^68 bytes: the end fits in 128 bits.
    const unsigned __int128 slices = uint64_t{extent.depth} * layers;
    // The last row counts only the blocks in use, so the buffer need not hold padding after it.
    // With 8-byte blocks, 3 columns, 3 rows and a row pitch of 256, this is 2 * 32 + 3 = 67
    // blocks, or 536 bytes.
    const unsigned __int128 lastRow = (rows - 1) * rowBlocks + columns;
    // Slices before the last count in full, padding included. With a slice size of 1024 there are
    // 4 rows of 32 blocks, so two slices of the example above end at offset + (128 + 67) * 8,
    // which is offset + 1560.
    const unsigned __int128 end = region.offset + ((slices - 1) * sliceRows * rowBlocks + lastRow) * block.bytes;
    return end <= buffer.size;
}

// The Vulkan region of one buffer-texture copy; false when a handle is not live, a side lacks its
// copy usage, the format has no copy layout, or the region does not fit the texture or the buffer.
bool textureCopyRegion(Device& device, const VeskBufferRegion& buffer, const VeskTextureRegion& texture,
                       const VeskExtent3D& extent, bool toTexture, VkBuffer* vulkanBuffer, VkImage* image,
                       VkBufferImageCopy* region) {
    const BufferRecord* bufferRecord = device.buffers.lookup(buffer.buffer);
    const TextureRecord* textureRecord = device.textures.lookup(texture.texture);
    if (bufferRecord == nullptr || textureRecord == nullptr) return false;
    // The direction decides which side is read: going to a texture, the buffer needs copy source
    // and the texture copy destination, and the other way round for a copy out.
    const uint32_t bufferUsage = toTexture ? VESK_BUFFER_USAGE_COPY_SOURCE : VESK_BUFFER_USAGE_COPY_DESTINATION;
    const uint32_t textureUsage = toTexture ? VESK_TEXTURE_USAGE_COPY_DESTINATION : VESK_TEXTURE_USAGE_COPY_SOURCE;
    if (!(bufferRecord->usage & bufferUsage) || !(textureRecord->usage & textureUsage)) return false;
    const CopyBlock block = copyBlock(textureRecord->format, texture.aspect);
    // Depth and stencil bytes start on four-byte boundaries.
    const bool depthOffset = isDepthFormat(textureRecord->format) && buffer.offset % 4 != 0;
    // The order matters: the block size, row pitch and extent are known to be nonzero before
    // bufferRegionFits divides by them and subtracts 1 from its row count.
    if (block.bytes == 0 || buffer.rowPitch == 0 || depthOffset || extent.width == 0 || extent.height == 0 ||
        extent.depth == 0 || !textureRegionFits(*textureRecord, texture, extent, block) ||
        !bufferRegionFits(*bufferRecord, buffer, extent, texture.arrayLayerCount, block))
        return false;
    // A buffer copy handles one aspect at a time, so a combined depth-stencil texture needs a
    // choice: 1 picks stencil and anything else depth. Other textures use the aspect they have,
    // whatever the caller passed.
    VkImageAspectFlags aspect = textureRecord->aspect;
    if (aspect == (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT))
        aspect = texture.aspect == 1 ? VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_DEPTH_BIT;
    *vulkanBuffer = bufferRecord->buffer;
    *image = textureRecord->image;
    region->bufferOffset = buffer.offset;
    // Vulkan wants the row length in texels, not bytes: a pitch of 256 with 8-byte blocks 4 texels
    // wide gives 32 * 4 = 128.
    region->bufferRowLength = buffer.rowPitch / block.bytes * block.width;
    // A slice size of 1024 over a pitch of 256, with blocks 4 texels high, gives 16. The narrowing
    // loses nothing, because bufferRegionFits refused results above 32 bits.
    region->bufferImageHeight = static_cast<uint32_t>(buffer.sliceSize / buffer.rowPitch) * block.height;
    region->imageSubresource = {aspect, texture.mipLevel, texture.baseArrayLayer, texture.arrayLayerCount};
    region->imageOffset = {texture.x, texture.y, texture.z};
    region->imageExtent = {extent.width, extent.height, extent.depth};
    return true;
}

}  // namespace

namespace {

// Shared by both copy directions. The texture must already be in the transfer layout named in the
// call, normally through the barriers of cmdBeginCopyPass; its current layout is not checked here.
VeskResult copyBetween(VeskDevice* object, VeskHandle handle, const VeskBufferRegion& buffer,
                       const VeskTextureRegion& texture, const VeskExtent3D& extent, bool toTexture) {
    Device& device = *static_cast<Device*>(object);
    CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    // Left unset until textureCopyRegion succeeds; on failure the function returns before either
    // handle is read.
    VkBuffer vulkanBuffer;
    VkImage image;
    VkBufferImageCopy region{};
    if (record == nullptr ||
        !textureCopyRegion(device, buffer, texture, extent, toTexture, &vulkanBuffer, &image, &region))
        return VESK_ERROR_INVALID_HANDLE;
    if (toTexture)
        device.vk.vkCmdCopyBufferToImage(record->buffer, vulkanBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                         &region);
    else
        device.vk.vkCmdCopyImageToBuffer(record->buffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, vulkanBuffer, 1,
                                         &region);
    return VESK_SUCCESS;
}

}  // namespace

VeskResult cmdCopyBufferToTexture(VeskDevice* device, VeskHandle commandBuffer, const VeskBufferRegion* buffer,
                                  const VeskTextureRegion* texture, const VeskExtent3D* extent) {
    return copyBetween(device, commandBuffer, *buffer, *texture, *extent, true);
}

// Takes the source first, as the other copies do, while copyBetween has a fixed order of buffer,
// then texture; the final false is what marks the texture as the source.
VeskResult cmdCopyTextureToBuffer(VeskDevice* device, VeskHandle commandBuffer, const VeskTextureRegion* texture,
                                  const VeskBufferRegion* buffer, const VeskExtent3D* extent) {
    return copyBetween(device, commandBuffer, *buffer, *texture, *extent, false);
}

}  // namespace vesk::vulkan
