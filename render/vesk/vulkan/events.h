// Events of the Vulkan backend: set and waited on by barrier groups inside command buffers.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createEvent(VeskDevice* device, VeskHandle* event);
VeskResult destroyEvent(VeskDevice* device, VeskHandle event);

// Destroys every event still live (their handles go with the device).
void destroyEventObjects(Device& device);

}  // namespace vesk::vulkan
