// Timeline semaphores, waits and submission of the Vulkan backend.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createSemaphore(VeskDevice* device, const uint64_t* initialValue, VeskHandle* semaphore);
VeskResult destroySemaphore(VeskDevice* device, VeskHandle semaphore);
VeskResult getSemaphoreValue(VeskDevice* device, VeskHandle semaphore, uint64_t* value);
VeskResult signalSemaphore(VeskDevice* device, VeskHandle semaphore, uint64_t value);
VeskResult waitSemaphore(VeskDevice* device, VeskHandle semaphore, uint64_t value, uint64_t timeoutMs);
VeskResult waitQueueIdle(VeskDevice* device, VeskHandle queue);
VeskResult waitIdle(VeskDevice* device);
VeskResult submit(VeskDevice* device, VeskHandle queue, const VeskSubmitDesc* desc);

// Time-outs beyond what nanoseconds can count wait without end.
uint64_t timeoutNanoseconds(uint64_t milliseconds);

}  // namespace vesk::vulkan
