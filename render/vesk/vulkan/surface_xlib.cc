/*
 * Turns an X display and window into a Vulkan surface and names the instance extension for it; the
 * macro must precede the Vulkan headers, or the Xlib declarations stay hidden.
 */
#define VK_USE_PLATFORM_XLIB_KHR
#include "render/vesk/vulkan/surface.h"

namespace vesk::vulkan {

const char* surfaceExtensionName() { return VK_KHR_XLIB_SURFACE_EXTENSION_NAME; }

VkResult createXlibSurface(VkInstance instance, const VeskNativeWindow& window, VkSurfaceKHR* surface) {
    auto info = vkStruct<VkXlibSurfaceCreateInfoKHR>(VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR);
    info.dpy = static_cast<Display*>(window.display);
    info.window = static_cast<Window>(window.window);
    return vkCreateXlibSurfaceKHR(instance, &info, nullptr, surface);
}

}  // namespace vesk::vulkan
