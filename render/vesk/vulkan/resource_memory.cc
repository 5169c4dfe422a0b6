/*
 * Gives a freshly created buffer or image its memory. A shared template asks Vulkan for the
 * resource's requirements, merges them with the caller's placement wishes into one allocator
 * request, and binds the result. The two overloads supply the query, bind and destroy calls for
 * their kind of resource. The resource is in effect handed over: on failure it is destroyed here,
 * so the caller must not destroy it again.
 */
#include "render/vesk/vulkan/resource_memory.h"

namespace vesk::vulkan {

namespace {

// The steps both kinds of resource share; query, bind and destroy are the kind's own calls.
template <class Query, class Bind, class Destroy>
VeskResult place(Device& device, const MemoryPlacement& placement, VeskAllocation* out, Query&& query, Bind&& bind,
                 Destroy&& destroy) {
    // Chained behind the main requirements, so one query also tells whether the resource wants or
    // needs an allocation of its own.
    auto dedicated = vkStruct<VkMemoryDedicatedRequirements>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS);
    auto requirements = vkStruct<VkMemoryRequirements2>(VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2, &dedicated);
    query(&requirements);
    VeskMemoryRequest request{};
    request.size = requirements.memoryRequirements.size;
    request.alignment = requirements.memoryRequirements.alignment;
    request.memoryTypeBits = requirements.memoryRequirements.memoryTypeBits;
    request.requiredFlags = placement.required;
    request.preferredFlags = placement.preferred;
    request.avoidedFlags = placement.avoided;
    request.kind = placement.kind;
    request.mode = placement.mode;
    request.prefersDedicated = dedicated.prefersDedicatedAllocation ? 1 : 0;
    request.requiresDedicated = dedicated.requiresDedicatedAllocation ? 1 : 0;
    VeskAllocation allocation{};
    // Any result but 0 is the allocator's own code and is returned unchanged. There is no memory
    // to give back yet, and out is left untouched.
    if (const int32_t result = device.memory.allocate(request, &allocation); result != 0) {
        destroy();
        return result;
    }
    // The offset matters because an allocation may begin partway into a larger memory object.
    if (bind(reinterpret_cast<VkDeviceMemory>(allocation.memory), allocation.offset) != VK_SUCCESS) {
        // The resource goes first, so its memory is not given back while the resource still
        // exists.
        destroy();
        device.memory.free(allocation);
        return VESK_ERROR_BACKEND;
    }
    *out = allocation;
    return VESK_SUCCESS;
}

}  // namespace

VeskResult bindNewMemory(Device& device, VkBuffer buffer, const MemoryPlacement& placement, VeskAllocation* out) {
    // The lambdas capture this by reference, which holds because place runs them before it
    // returns.
    auto query = vkStruct<VkBufferMemoryRequirementsInfo2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2);
    query.buffer = buffer;
    return place(
        device, placement, out,
        [&](VkMemoryRequirements2* requirements) {
            device.vk.vkGetBufferMemoryRequirements2(device.device, &query, requirements);
        },
        [&](VkDeviceMemory memory, VkDeviceSize offset) {
            return device.vk.vkBindBufferMemory(device.device, buffer, memory, offset);
        },
        [&] { device.vk.vkDestroyBuffer(device.device, buffer, nullptr); });
}

VeskResult bindNewMemory(Device& device, VkImage image, const MemoryPlacement& placement, VeskAllocation* out) {
    auto query = vkStruct<VkImageMemoryRequirementsInfo2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_REQUIREMENTS_INFO_2);
    query.image = image;
    return place(
        device, placement, out,
        [&](VkMemoryRequirements2* requirements) {
            device.vk.vkGetImageMemoryRequirements2(device.device, &query, requirements);
        },
        [&](VkDeviceMemory memory, VkDeviceSize offset) {
            return device.vk.vkBindImageMemory(device.device, image, memory, offset);
        },
        [&] { device.vk.vkDestroyImage(device.device, image, nullptr); });
}

}  // namespace vesk::vulkan
