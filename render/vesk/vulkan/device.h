// Making, describing and destroying a Vulkan-backed Vesk device.
#pragma once

#include <vector>

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// The index of the best-scoring device, or -1 for none; a later device wins only when strictly
// better, so the first of equal ones is taken.
int pickBestDevice(uint32_t preference, const std::vector<VeskDeviceInfo>& devices);

// 0, 1 when a required feature is missing, 27 when Vulkan refuses.
VeskResult createLogicalDevice(VkPhysicalDevice physical, const QueueFamilies& families, VkDevice* device);

// Makes the device object on a physical device: logical device, then initialisation.
VeskResult makeDevice(Instance& instance, VkPhysicalDevice physical, VeskDevice** device);

}  // namespace vesk::vulkan
