// Shader binding tables of the Vulkan backend: group handles of a ray-tracing pipeline laid out
// region after region in a mapped buffer.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createShaderBindingTable(VeskDevice* device, VeskHandle pipeline, VeskHandle* table);
VeskResult updateShaderBindingTable(VeskDevice* device, VeskHandle table, const VeskShaderBindingTableDesc* desc);
VeskResult destroyShaderBindingTable(VeskDevice* device, VeskHandle table);

// The bytes of one record: the group handle size rounded up to the handle alignment.
uint64_t shaderRecordStride(const Device& device);

// Destroys every shader binding table still live, with its buffer.
void destroyShaderBindingTableObjects(Device& device);

constexpr void addShaderBindingTableOps(VeskDeviceOps& ops) {
    ops.createShaderBindingTable = &createShaderBindingTable;
    ops.updateShaderBindingTable = &updateShaderBindingTable;
    ops.destroyShaderBindingTable = &destroyShaderBindingTable;
}

}  // namespace vesk::vulkan
