// Translation of Vulkan results into Vesk results, with the device-lost rule.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult translateResult(Device& device, VkResult result);

// Sends the device's fault description to the instance's callback; silent when none is offered.
void reportDeviceFault(Device& device);

}  // namespace vesk::vulkan
