/*
 * Carries out the memory allocator's requests with Vulkan calls and reports the memory types and
 * heap budgets. Memory crosses the interface as a uint64_t holding the VkDeviceMemory handle, and
 * the int32_t results are 0 for success and 1 for failure. Allocating and freeing keep a tally per
 * heap, which heapBudget falls back on. init has to run before the other methods.
 */
#include "render/vesk/vulkan/device_memory.h"

namespace vesk::vulkan {

// types() passes Vulkan's property flags on unconverted, so the allocator's constants have to be
// the same bits.
static_assert(kMemoryDeviceLocal == VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
static_assert(kMemoryHostVisible == VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
static_assert(kMemoryHostCoherent == VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
static_assert(kMemoryHostCached == VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
static_assert(kMemoryProtected == VK_MEMORY_PROPERTY_PROTECTED_BIT);

void DeviceMemory::init(const VolkDeviceTable* vk, VkPhysicalDevice physical, VkDevice device, bool hasBudget) {
    vk_ = vk;
    physical_ = physical;
    device_ = device;
    hasBudget_ = hasBudget;
    vkGetPhysicalDeviceMemoryProperties(physical, &properties_);
    held_.fill(0);
}

MemoryTypes DeviceMemory::types() const {
    MemoryTypes types;
    types.count = properties_.memoryTypeCount;
    for (uint32_t i = 0; i < types.count; ++i) {
        types.flags[i] = properties_.memoryTypes[i].propertyFlags;
        types.heap[i] = properties_.memoryTypes[i].heapIndex;
    }
    return types;
}

int32_t DeviceMemory::allocateMemory(uint32_t type, uint64_t size, uint64_t* memory) {
    auto flags = vkStruct<VkMemoryAllocateFlagsInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO);
    // Vulkan requires this flag on memory bound to buffers that use device addresses, a feature
    // device creation insists on.
    flags.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
    auto info = vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, &flags);
    info.allocationSize = size;
    info.memoryTypeIndex = type;
    VkDeviceMemory made = VK_NULL_HANDLE;
    // A refused allocation leaves the tally and the caller's output untouched.
    if (vk_->vkAllocateMemory(device_, &info, nullptr, &made) != VK_SUCCESS) return 1;
    held_[properties_.memoryTypes[type].heapIndex] += size;
    sizes_[reinterpret_cast<uint64_t>(made)] = {type, size};
    *memory = reinterpret_cast<uint64_t>(made);
    return 0;
}

void DeviceMemory::freeMemory(uint64_t memory) {
    // vkFreeMemory takes only the handle, so the size and type are looked up to lower the tally of
    // the right heap.
    const auto found = sizes_.find(memory);
    if (found != sizes_.end()) {
        held_[properties_.memoryTypes[found->second.type].heapIndex] -= found->second.size;
        sizes_.erase(found);
    }
    vk_->vkFreeMemory(device_, reinterpret_cast<VkDeviceMemory>(memory), nullptr);
}

int32_t DeviceMemory::mapMemory(uint64_t memory, void** data) {
    // Maps the whole allocation from offset 0. Vulkan allows one mapping of a memory object at a
    // time, so users of its parts have to share this pointer.
    return vk_->vkMapMemory(device_, reinterpret_cast<VkDeviceMemory>(memory), 0, VK_WHOLE_SIZE, 0, data) == VK_SUCCESS
               ? 0
               : 1;
}

void DeviceMemory::unmapMemory(uint64_t memory) {
    vk_->vkUnmapMemory(device_, reinterpret_cast<VkDeviceMemory>(memory));
}

void DeviceMemory::heapBudget(uint32_t heap, uint64_t* usage, uint64_t* budget) {
    if (!hasBudget_) {
        *usage = held_[heap];
        *budget = properties_.memoryHeaps[heap].size;
        return;
    }
    auto budgets = vkStruct<VkPhysicalDeviceMemoryBudgetPropertiesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_BUDGET_PROPERTIES_EXT);
    auto properties =
        vkStruct<VkPhysicalDeviceMemoryProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PROPERTIES_2, &budgets);
    // Asked anew on each call, since the driver's figures change as memory is used.
    vkGetPhysicalDeviceMemoryProperties2(physical_, &properties);
    *usage = budgets.heapUsage[heap];
    *budget = budgets.heapBudget[heap];
}

}  // namespace vesk::vulkan
