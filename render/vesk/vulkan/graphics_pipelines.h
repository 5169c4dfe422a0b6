// Graphics pipelines of the Vulkan backend and the tables that translate their descriptions.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// VK_FORMAT_UNDEFINED for 0 and for values outside the table.
VkFormat vulkanVertexFormat(uint32_t format);

VeskResult createGraphicsPipeline(VeskDevice* device, const VeskGraphicsPipelineDesc* desc, VeskHandle* pipeline);
VeskResult destroyGraphicsPipeline(VeskDevice* device, VeskHandle pipeline);

// Destroys every graphics pipeline still live.
void destroyGraphicsPipelineObjects(Device& device);

}  // namespace vesk::vulkan
