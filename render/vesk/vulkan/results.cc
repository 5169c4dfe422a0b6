/*
 * Turns Vulkan results into Vesk results and remembers the loss of a device. The first lost result
 * sets a flag on the device and sends what the driver knows about the fault to the instance's
 * callback; from then on every translation answers device lost, whatever result it is given.
 */
#include "render/vesk/vulkan/results.h"

#include <cstdio>

namespace vesk::vulkan {

namespace {

constexpr size_t kMessageLength = 320;  // 319 characters and the terminator

// Expects a callback to be present, which reportDeviceFault checks. The text is only lent for the
// call: the buffer is reused for the next message, so a callback that wants to keep it must copy
// it.
void send(Device& device, int32_t id, const char* text) {
    const VeskMessage message{1, 0, id, 0, "device lost", text};
    device.instance->callback(&message, device.instance->userData);
}

}  // namespace

void reportDeviceFault(Device& device) {
    if (device.instance->callback == nullptr || device.vk.vkGetDeviceFaultInfoEXT == nullptr) return;
    auto counts = vkStruct<VkDeviceFaultCountsEXT>(VK_STRUCTURE_TYPE_DEVICE_FAULT_COUNTS_EXT);
    // Without an info structure this call only fills in the counts that size the arrays below.
    if (device.vk.vkGetDeviceFaultInfoEXT(device.device, &counts, nullptr) != VK_SUCCESS) return;
    const uint64_t bytes = uint64_t{counts.addressInfoCount} * sizeof(VkDeviceFaultAddressInfoEXT) +
                           uint64_t{counts.vendorInfoCount} * sizeof(VkDeviceFaultVendorInfoEXT);
    // Scratch sizes and offsets are 32 bits wide, so a larger total is dropped before it could be
    // narrowed.
    if (bytes > 0xFFFFFFFFull) return;
    // Starts the scratch area afresh, so arrays an unfinished operation took from it must not be
    // used after a fault report.
    device.scratch.reset();
    const uint32_t addresses = device.scratch.allocate(counts.addressInfoCount * sizeof(VkDeviceFaultAddressInfoEXT));
    const uint32_t vendors = device.scratch.allocate(counts.vendorInfoCount * sizeof(VkDeviceFaultVendorInfoEXT));
    auto info = vkStruct<VkDeviceFaultInfoEXT>(VK_STRUCTURE_TYPE_DEVICE_FAULT_INFO_EXT);
    // Resolved after both allocations, because the second may move the first.
    info.pAddressInfos = reinterpret_cast<VkDeviceFaultAddressInfoEXT*>(device.scratch.at(addresses));
    info.pVendorInfos = reinterpret_cast<VkDeviceFaultVendorInfoEXT*>(device.scratch.at(vendors));
    const VkResult result = device.vk.vkGetDeviceFaultInfoEXT(device.device, &counts, &info);
    // An incomplete answer is still reported; the entries that were written are valid and the
    // counts match them.
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) return;
    send(device, -4, info.description);
    char text[kMessageLength];
    for (uint32_t i = 0; i < counts.addressInfoCount; ++i) {
        const VkDeviceFaultAddressInfoEXT& address = info.pAddressInfos[i];
        std::snprintf(text, sizeof text, "GPU address 0x%llx (precision 0x%llx)",
                      static_cast<unsigned long long>(address.reportedAddress),
                      static_cast<unsigned long long>(address.addressPrecision));
        send(device, static_cast<int32_t>(address.addressType), text);
    }
    for (uint32_t i = 0; i < counts.vendorInfoCount; ++i) {
        const VkDeviceFaultVendorInfoEXT& vendor = info.pVendorInfos[i];
        // A Vulkan description has at most 255 characters and the codes add up to 51 more, so the
        // longest text is 306 characters and fits.
        std::snprintf(text, sizeof text, "%s [code 0x%llx, data 0x%llx]", vendor.description,
                      static_cast<unsigned long long>(vendor.vendorFaultCode),
                      static_cast<unsigned long long>(vendor.vendorFaultData));
        send(device, -4, text);
    }
}

VeskResult translateResult(Device& device, VkResult result) {
    // Comes before the switch so that even a success is reported as lost once the flag is set.
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    switch (result) {
        case VK_SUCCESS:
        // A suboptimal swapchain can still present, so this is no error.
        case VK_SUBOPTIMAL_KHR:
            return VESK_SUCCESS;
        case VK_NOT_READY:
        case VK_TIMEOUT:
            return VESK_TIMEOUT;
        case VK_ERROR_OUT_OF_DATE_KHR:
            return VESK_ERROR_OUT_OF_DATE;
        case VK_ERROR_DEVICE_LOST:
            // Set before reporting, so a translation made from within the callback returns at the
            // top and does not start a second report.
            device.lost = true;
            reportDeviceFault(device);
            return VESK_ERROR_DEVICE_LOST;
        default:
            return VESK_ERROR_BACKEND;
    }
}

}  // namespace vesk::vulkan
