// The choice of one queue family per engine type from a device's queue families.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vesk::vulkan {

// One queue family as the device reports it: Vulkan queue flag bits and queue count.
struct QueueFamilyTraits {
    uint32_t flags;
    uint32_t queueCount;
};

// Per engine type (MAIN, COMPUTE, COPY): the chosen family, -1 when none qualifies, and its count.
struct QueueFamilies {
    std::array<int32_t, 3> index{-1, -1, -1};
    std::array<uint32_t, 3> count{0, 0, 0};
};

QueueFamilies pickQueueFamilies(const std::vector<QueueFamilyTraits>& families);

}  // namespace vesk::vulkan
