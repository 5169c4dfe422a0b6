// Window surfaces of the Vulkan backend: xlib surfaces for an X display and window.
#pragma once

#include "render/vesk/vesk.h"
#include "render/vesk/vulkan/vulkan_api.h"

namespace vesk::vulkan {

const char* surfaceExtensionName();
VkResult createXlibSurface(VkInstance instance, const VeskNativeWindow& window, VkSurfaceKHR* surface);

}  // namespace vesk::vulkan
