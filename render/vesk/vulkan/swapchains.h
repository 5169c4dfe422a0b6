// Swapchains of the Vulkan backend: surface formats, creation, acquisition and presentation.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult getPreferredSurfaceFormat(VeskDevice* device, VeskHandle surface, uint32_t* format);
VeskResult createSwapchain(VeskDevice* device, const VeskSwapchainDesc* desc, VeskHandle* swapchain);
VeskResult destroySwapchain(VeskDevice* device, VeskHandle swapchain);
VeskResult acquire(VeskDevice* device, VeskHandle swapchain, VeskHandle* texture, VeskHandle* view);
VeskResult present(VeskDevice* device, VeskHandle swapchain);

void destroySwapchainObjects(Device& device);

}  // namespace vesk::vulkan
