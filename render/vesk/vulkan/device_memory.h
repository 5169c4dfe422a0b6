// Device memory of one Vulkan device as the memory allocator asks for it.
#pragma once

#include <array>
#include <unordered_map>

#include "render/vesk/memory_allocator.h"
#include "render/vesk/vulkan/vulkan_api.h"

namespace vesk::vulkan {

class DeviceMemory final : public DeviceMemoryApi {
public:
    // hasBudget: the device reports memory budgets; without them a heap's budget is its size and
    // its usage is what this device holds on it.
    void init(const VolkDeviceTable* vk, VkPhysicalDevice physical, VkDevice device, bool hasBudget);
    MemoryTypes types() const;

    int32_t allocateMemory(uint32_t type, uint64_t size, uint64_t* memory) override;
    void freeMemory(uint64_t memory) override;
    int32_t mapMemory(uint64_t memory, void** data) override;
    void unmapMemory(uint64_t memory) override;
    void heapBudget(uint32_t heap, uint64_t* usage, uint64_t* budget) override;

private:
    const VolkDeviceTable* vk_ = nullptr;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    bool hasBudget_ = false;
    VkPhysicalDeviceMemoryProperties properties_{};
    std::array<uint64_t, VK_MAX_MEMORY_HEAPS> held_{};
    struct Held {
        uint32_t type;
        uint64_t size;
    };
    std::unordered_map<uint64_t, Held> sizes_;
};

}  // namespace vesk::vulkan
