// Swapchains of the Vulkan backend: surface format and present-mode queries, creation, acquisition
// and presentation.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult getSurfaceFormats(VeskDevice* device, VeskHandle surface, uint32_t* count, VeskSurfaceFormat* formats);
VeskResult getSurfacePresentModes(VeskDevice* device, VeskHandle surface, uint32_t* count, uint32_t* modes);
VeskResult getPreferredSurfaceFormat(VeskDevice* device, VeskHandle surface, uint32_t* format);
VeskResult getPreferredPresentMode(VeskDevice* device, VeskHandle surface, uint32_t* mode);
// The old swapchain named in desc is given up even when creation fails, except on a lost device or
// a null argument.
VeskResult createSwapchain(VeskDevice* device, const VeskSwapchainDesc* desc, VeskHandle* swapchain);
VeskResult destroySwapchain(VeskDevice* device, VeskHandle swapchain);
// Blocks for up to one second. The swapchain owns both returned handles, and they end with it.
VeskResult acquire(VeskDevice* device, VeskHandle swapchain, VeskHandle* texture, VeskHandle* view);
// Needs an earlier submit that names this swapchain among its swapchain signals.
VeskResult present(VeskDevice* device, VeskHandle swapchain);

void destroySwapchainObjects(Device& device);

}  // namespace vesk::vulkan
