// Memory for a new buffer or image: the allocator places it by the resource's requirements, then
// it is bound.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// What the allocator is asked for beside the resource's own requirements.
struct MemoryPlacement {
    uint32_t kind;  // kResourceLinear or kResourceOptimal
    uint32_t mode;  // the allocation mode of the description
    uint32_t required;
    uint32_t preferred;
    uint32_t avoided;
};

// 0 with the allocation bound to the resource; otherwise the resource is destroyed, nothing stays
// allocated, and the result is the allocator's failure or 27 when the bind fails.
VeskResult bindNewMemory(Device& device, VkBuffer buffer, const MemoryPlacement& placement, VeskAllocation* out);
VeskResult bindNewMemory(Device& device, VkImage image, const MemoryPlacement& placement, VeskAllocation* out);

}  // namespace vesk::vulkan
