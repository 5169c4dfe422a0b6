// The Vulkan declarations of the backend: volk's entry points over the system loader.
#pragma once

#define VK_NO_PROTOTYPES
#include <volk.h>

#include <cstdint>
#include <vector>

namespace vesk::vulkan {

// A zeroed Vulkan structure of the given type.
template <class T>
constexpr T vkStruct(VkStructureType type, void* next = nullptr) {
    T structure{};
    structure.sType = type;
    structure.pNext = next;
    return structure;
}

// A Vulkan listing in its two calls, the count and then the items; the list is empty when either
// call fails.
template <class T, class Query>
VkResult listed(Query query, std::vector<T>* list) {
    uint32_t count = 0;
    VkResult result = query(&count, nullptr);
    if (result == VK_SUCCESS) {
        list->resize(count);
        result = query(&count, list->data());
    }
    list->resize(result == VK_SUCCESS ? count : 0);
    return result;
}

}  // namespace vesk::vulkan
