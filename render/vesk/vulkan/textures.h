// Textures and texture views of the Vulkan backend, and the Vesk texture format table.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// VK_FORMAT_UNDEFINED for 0 and for values outside the table.
VkFormat vulkanFormat(uint32_t format);
bool isDepthFormat(uint32_t format);
VkImageAspectFlags formatAspect(uint32_t format);

// Whether a non-empty range of count mips or layers from base lies within a texture's total
// (checked without wrapping).
bool withinTexture(uint32_t base, uint32_t count, uint32_t total);

VeskResult createTexture(VeskDevice* device, const VeskTextureDesc* desc, VeskHandle* texture);
VeskResult destroyTexture(VeskDevice* device, VeskHandle texture);
VeskResult createTextureView(VeskDevice* device, const VeskTextureViewDesc* desc, VeskHandle* view);
VeskResult destroyTextureView(VeskDevice* device, VeskHandle view);

// Destroys every view and texture still live (their handles go with the device).
void destroyTextureObjects(Device& device);

}  // namespace vesk::vulkan
