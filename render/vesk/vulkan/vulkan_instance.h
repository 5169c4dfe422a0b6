// The Vulkan backend's instance creation, the one entry into the backend from veskCreateInstance.
#pragma once

#include "render/vesk/vesk.h"

namespace vesk::vulkan {

VeskResult createInstance(const VeskInstanceInfo* info, VeskInstance** instance);

}  // namespace vesk::vulkan
