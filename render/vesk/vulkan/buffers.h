// Buffers of the Vulkan backend: creation with memory from the device's allocator, mapping,
// writing and destruction.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createBuffer(VeskDevice* device, const VeskBufferDesc* desc, VeskHandle* buffer);
VeskResult destroyBuffer(VeskDevice* device, VeskHandle buffer);
VeskResult mapBuffer(VeskDevice* device, VeskHandle buffer, void** data);
VeskResult unmapBuffer(VeskDevice* device, VeskHandle buffer);
VeskResult writeBuffer(VeskDevice* device, VeskHandle buffer, uint64_t offset, const void* source, uint64_t length);

// A buffer made with bound memory from the allocator and its device address read; on failure
// nothing is left behind and the result is the allocator's, or 27 for Vulkan's.
struct BufferObjects {
    VkBuffer buffer;
    VeskAllocation allocation;
    VkDeviceAddress address;
};
VeskResult makeBuffer(Device& device, VkDeviceSize size, VkBufferUsageFlags usage, uint32_t mode, uint32_t required,
                      uint32_t preferred, uint32_t avoided, BufferObjects* out);
void destroyMadeBuffer(Device& device, const BufferObjects& made);

// A buffer made as above in host-visible, coherent memory that is neither device-local nor cached
// where the device allows, and mapped; the caller unmaps it before destroying it.
VeskResult makeMappedBuffer(Device& device, VkDeviceSize size, VkBufferUsageFlags usage, BufferObjects* out,
                            void** mapped);

// Unmaps, destroys and frees a buffer record's objects; the handle is already released.
void destroyBufferObjects(Device& device, BufferRecord& record);

}  // namespace vesk::vulkan
