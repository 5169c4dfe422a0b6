// Descriptor heaps and descriptor sets of the Vulkan backend: sets are ranges of one host-visible
// descriptor buffer, written with descriptors fetched from the driver.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createDescriptorHeap(VeskDevice* device, const VeskDescriptorHeapDesc* desc, VeskHandle* heap);
VeskResult destroyDescriptorHeap(VeskDevice* device, VeskHandle heap);
VeskResult allocateDescriptorSet(VeskDevice* device, const VeskDescriptorSetDesc* desc, VeskHandle* set);
VeskResult freeDescriptorSet(VeskDevice* device, VeskHandle set);
VeskResult updateDescriptorSet(VeskDevice* device, VeskHandle set, uint32_t writeCount,
                               const VeskDescriptorWrite* writes);

VeskResult cmdSetDescriptorHeap(VeskDevice* device, VeskHandle commandBuffer, VeskHandle heap);
VeskResult cmdGraphicsSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index, VeskHandle set);
VeskResult cmdComputeSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index, VeskHandle set);
// Sets the descriptor-buffer offset of a set index at a bind point, with the command buffer's
// pipeline layout.
VeskResult setDescriptorSet(Device& device, VeskHandle commandBuffer, VkPipelineBindPoint bindPoint, uint32_t index,
                            VeskHandle set);

// The byte size a buffer write describes: storage ranges are the product of their two numbers.
uint64_t writeRange(VkDescriptorType type, const VeskDescriptorWrite& write);

// The buffer range a write names once moved by a dynamic offset (0 outside push sets); false when
// the buffer is gone or not made for the binding's kind, or the moved range is misaligned, empty,
// longer than the device allows for the kind or leaves the buffer.
bool bufferDescriptorRange(Device& device, VkDescriptorType type, const VeskDescriptorWrite& write,
                           uint32_t dynamicOffset, VkDescriptorBufferInfo* info);

// Destroy what is still live: the sets (ranges returned) come before the layouts, the heaps after.
void destroyDescriptorSetObjects(Device& device);
void destroyDescriptorHeapObjects(Device& device);

}  // namespace vesk::vulkan
