/*
 * Creates Vulkan events and keeps them in the device's event pool, where callers know them by
 * handle. An event leaves either singly by its handle or with all the rest at teardown.
 */
#include "render/vesk/vulkan/events.h"

namespace vesk::vulkan {

VeskResult createEvent(VeskDevice* object, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    // Tested before the arguments, so a lost device answers the same whatever it is passed.
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const auto info = vkStruct<VkEventCreateInfo>(VK_STRUCTURE_TYPE_EVENT_CREATE_INFO);
    VkEvent event = VK_NULL_HANDLE;
    if (device.vk.vkCreateEvent(device.device, &info, nullptr, &event) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    return keepRecord(device.events, event, out, [&] { device.vk.vkDestroyEvent(device.device, event, nullptr); });
}

VeskResult destroyEvent(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.events, handle,
                         [&device](VkEvent event) { device.vk.vkDestroyEvent(device.device, event, nullptr); });
}

// Must run while the VkDevice still exists, since each destruction needs it.
void destroyEventObjects(Device& device) {
    device.events.forEach([&device](VkEvent event) { device.vk.vkDestroyEvent(device.device, event, nullptr); });
}

}  // namespace vesk::vulkan
