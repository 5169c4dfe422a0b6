// Describing and scoring Vulkan physical devices for the Vesk device choice.
#pragma once

#include <string_view>
#include <vector>

#include "render/vesk/vesk.h"
#include "render/vesk/vulkan/queue_families.h"
#include "render/vesk/vulkan/vulkan_api.h"

namespace vesk::vulkan {

// The device's extension names; empty when the enumeration fails.
std::vector<VkExtensionProperties> deviceExtensions(VkPhysicalDevice physical);
bool listsExtension(const std::vector<VkExtensionProperties>& extensions, std::string_view name);

std::vector<QueueFamilyTraits> queueFamilyTraits(VkPhysicalDevice physical);

// Fills a zeroed record; 0, or 27 when the device's extensions cannot be listed.
VeskResult describePhysicalDevice(VkPhysicalDevice physical, VeskDeviceInfo* info);

uint32_t scorePhysicalDevice(uint32_t preference, const VeskDeviceInfo& info);

uint32_t veskDeviceType(VkPhysicalDeviceType type);

}  // namespace vesk::vulkan
