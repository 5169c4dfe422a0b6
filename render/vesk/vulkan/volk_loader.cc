// volk's loader, compiled once into the backend with the xlib surface entry point.
#define VK_USE_PLATFORM_XLIB_KHR
#define VOLK_IMPLEMENTATION
#include "render/vesk/vulkan/vulkan_api.h"
