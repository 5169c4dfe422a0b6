// The Vulkan declarations of the backend: volk's entry points over the system loader.
#pragma once

#define VK_NO_PROTOTYPES
#include <volk.h>

namespace vesk::vulkan {

// A zeroed Vulkan structure of the given type.
template <class T>
constexpr T vkStruct(VkStructureType type, void* next = nullptr) {
    T structure{};
    structure.sType = type;
    structure.pNext = next;
    return structure;
}

}  // namespace vesk::vulkan
