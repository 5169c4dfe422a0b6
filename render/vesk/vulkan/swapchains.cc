/*
 * Creates, replaces, acquires from and presents swapchains. Creation checks the request against
 * the surface, makes the Vulkan swapchain, then gives each image two semaphores and entries in the
 * device's texture and view tables, so callers use it through ordinary handles. A frame runs
 * acquire, a submit that waits on the acquired semaphore and signals the presentable one, then
 * present. The record's ring position picks the acquired semaphore and its current image picks the
 * presentable one; acquire moves both.
 */
#include "render/vesk/vulkan/swapchains.h"

#include <algorithm>
#include <new>
#include <vector>

#include "render/vesk/vulkan/results.h"
#include "render/vesk/vulkan/textures.h"

namespace vesk::vulkan {

namespace {

constexpr uint64_t kAcquireTimeout = 1'000'000'000;  // 1 s
// Vesk format numbers that getPreferredSurfaceFormat may answer with. Their order sets no
// preference between formats, as the surface's own order does that. Creation does not consult this
// list.
constexpr uint32_t kSwapchainFormats[] = {31, 32, 9, 33, 21};

// Keeps, in the surface's order, the formats that a listed Vesk number maps to and that come with
// the sRGB non-linear colour space. The caller must read result first, since an empty list can
// also mean that a query failed.
std::vector<VkSurfaceFormatKHR> keptFormats(Device& device, VkSurfaceKHR surface, VkResult* result) {
    uint32_t count = 0;
    *result = vkGetPhysicalDeviceSurfaceFormatsKHR(device.physical, surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    if (*result == VK_SUCCESS)
        *result = vkGetPhysicalDeviceSurfaceFormatsKHR(device.physical, surface, &count, formats.data());
    std::vector<VkSurfaceFormatKHR> kept;
    for (const VkSurfaceFormatKHR& format : formats) {
        const bool known = std::any_of(std::begin(kSwapchainFormats), std::end(kSwapchainFormats),
                                       [&](uint32_t vesk) { return vulkanFormat(vesk) == format.format; });
        if (known && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) kept.push_back(format);
    }
    return kept;
}

// Also cleans up after a makeImages that stopped halfway: imageCount covers the image in progress,
// and Vulkan ignores the destruction of a null semaphore.
void destroyImages(Device& device, SwapchainRecord& record) {
    for (uint32_t i = 0; i < record.imageCount; ++i) {
        const SwapchainImage& image = record.images[i];
        // The view is found through its handle because the image entry does not hold the
        // VkImageView itself.
        if (TextureViewRecord* view = device.textureViews.lookup(image.view)) {
            device.vk.vkDestroyImageView(device.device, view->view, nullptr);
            device.textureViews.release(image.view);
        }
        // Only the record goes. The VkImage belongs to the swapchain and ends with it, so it must
        // not be destroyed here.
        device.textures.release(image.texture);
        device.vk.vkDestroySemaphore(device.device, image.acquired, nullptr);
        device.vk.vkDestroySemaphore(device.device, image.presentable, nullptr);
    }
    delete[] record.images;
    // Leaves the record empty, so a second call would find no images to destroy.
    record.images = nullptr;
    record.imageCount = 0;
}

// Translates bit by bit, and bits without a counterpart here are dropped. Both sampled bits lead
// to the same Vulkan flag; render target with copy source gives colour attachment with transfer
// source.
VkImageUsageFlags swapchainUsage(uint32_t usage) {
    VkImageUsageFlags flags = 0;
    if (usage & VESK_TEXTURE_USAGE_STORAGE) flags |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (usage & VESK_TEXTURE_USAGE_RENDER_TARGET) flags |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (usage & (VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_SAMPLED_ALSO)) flags |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (usage & VESK_TEXTURE_USAGE_COPY_SOURCE) flags |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (usage & VESK_TEXTURE_USAGE_COPY_DESTINATION) flags |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    return flags;
}

// Step 8 of the creation: semaphores, a view and texture and view records per image.
bool makeImages(Device& device, const VeskSwapchainDesc& desc, VkExtent2D extent, SwapchainRecord& record) {
    uint32_t count = 0;
    if (device.vk.vkGetSwapchainImagesKHR(device.device, record.swapchain, &count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkImage> images(count);
    if (device.vk.vkGetSwapchainImagesKHR(device.device, record.swapchain, &count, images.data()) != VK_SUCCESS)
        return false;
    // The braces zero every handle, so cleanup can tell what was never made from what was.
    record.images = new (std::nothrow) SwapchainImage[count]{};
    if (record.images == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) {
        SwapchainImage& image = record.images[i];
        // Counted before anything is made for this image, so that a failure further down still has
        // its semaphores destroyed by the caller's undo.
        record.imageCount = i + 1;
        const auto semaphoreInfo = vkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
        if (device.vk.vkCreateSemaphore(device.device, &semaphoreInfo, nullptr, &image.acquired) != VK_SUCCESS ||
            device.vk.vkCreateSemaphore(device.device, &semaphoreInfo, nullptr, &image.presentable) != VK_SUCCESS)
            return false;
        auto viewInfo = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
        viewInfo.image = images[i];
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = vulkanFormat(desc.format);
        viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageView view = VK_NULL_HANDLE;
        if (device.vk.vkCreateImageView(device.device, &viewInfo, nullptr, &view) != VK_SUCCESS) return false;
        // The allocation is left empty because the swapchain owns the image's memory.
        image.texture =
            device.textures.insert({images[i], extent.width, extent.height, 1, 1, 1, VeskAllocation{}, VK_IMAGE_TYPE_2D,
                                    VK_IMAGE_ASPECT_COLOR_BIT, desc.usage, desc.format, true, 0});
        image.view = device.textureViews.insert(
            {view, images[i], extent.width, extent.height, 1, VK_IMAGE_ASPECT_COLOR_BIT, desc.format, true});
        // Without a record destroyImages cannot find this view, so it has to be destroyed here. If
        // only the texture record failed, the view is in its table and the undo reaches it.
        if (image.view == 0) device.vk.vkDestroyImageView(device.device, view, nullptr);
        if (image.texture == 0 || image.view == 0) return false;
    }
    return true;
}

// Does nothing for handle 0 or an unknown one, so createSwapchain can call it without checking.
// Vulkan requires that the GPU no longer uses the images and semaphores destroyed here.
void releaseOld(Device& device, VeskHandle old) {
    SwapchainRecord* found = old == 0 ? nullptr : device.swapchains.lookup(old);
    if (found == nullptr) return;
    // Copied before the release, as found points at the table's own entry while the teardown still
    // needs its fields.
    SwapchainRecord record = *found;
    device.swapchains.release(old);
    destroyImages(device, record);
    device.vk.vkDestroySwapchainKHR(device.device, record.swapchain, nullptr);
}

// Checks handles first, then the request against the surface, and creates nothing until all checks
// pass. The old swapchain is only read here; createSwapchain releases it afterwards.
VeskResult makeSwapchain(Device& device, const VeskSwapchainDesc& desc, VeskHandle* out) {
    VkSurfaceKHR* surface = device.instance->surfaces.lookup(desc.surface);
    QueueRecord* queue = device.queues.lookup(desc.queue);
    SwapchainRecord* old = desc.oldSwapchain == 0 ? nullptr : device.swapchains.lookup(desc.oldSwapchain);
    if (surface == nullptr || queue == nullptr || (desc.oldSwapchain != 0 && old == nullptr))
        return VESK_ERROR_INVALID_HANDLE;
    // Values outside the enumerations are modes and formats no surface offers.
    if (desc.presentMode > 2) return VESK_ERROR_PRESENT_MODE_NOT_SUPPORTED;
    // Must come before the search of the surface's formats, so that an unmapped number is never
    // looked for as VK_FORMAT_UNDEFINED.
    if (vulkanFormat(desc.format) == VK_FORMAT_UNDEFINED) return VESK_ERROR_FORMAT_NOT_SUPPORTED;
    VkSurfaceCapabilitiesKHR capabilities{};
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device.physical, *surface, &capabilities) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    // One image above the minimum lets the application hold one while the presentation engine
    // keeps its share. A maximum of 0 means no limit: minimum 2 gives 3 images, but with a maximum
    // of 2 it stays at 2.
    uint32_t imageCount = capabilities.minImageCount + 1;
    if (capabilities.maxImageCount != 0) imageCount = std::min(imageCount, capabilities.maxImageCount);
    VkExtent2D extent = capabilities.currentExtent;
    // This special value means that the surface takes its size from the swapchain, so there is no
    // current size to copy.
    if (extent.width == 0xFFFFFFFFu || extent.height == 0xFFFFFFFFu) extent = capabilities.minImageExtent;
    // A window without area, such as a minimised one on some platforms, cannot have a swapchain.
    if (extent.width == 0 || extent.height == 0) return VESK_ERROR_SURFACE_UNAVAILABLE;
    VkBool32 presents = VK_FALSE;
    // Support depends on the queue family, so the queue is fixed at creation and present later
    // uses the same one.
    if (vkGetPhysicalDeviceSurfaceSupportKHR(device.physical, queue->family, *surface, &presents) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    if (!presents) return VESK_ERROR_PRESENT_NOT_SUPPORTED;

    // Indexed by the Vesk present mode: 0 is immediate, 1 is FIFO and 2 is mailbox. The check
    // against 2 above keeps the index inside the array.
    constexpr VkPresentModeKHR modes[3] = {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR,
                                           VK_PRESENT_MODE_MAILBOX_KHR};
    uint32_t modeCount = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(device.physical, *surface, &modeCount, nullptr);
    std::vector<VkPresentModeKHR> offered(modeCount);
    vkGetPhysicalDeviceSurfacePresentModesKHR(device.physical, *surface, &modeCount, offered.data());
    if (std::find(offered.begin(), offered.end(), modes[desc.presentMode]) == offered.end())
        return VESK_ERROR_PRESENT_MODE_NOT_SUPPORTED;
    uint32_t formatCount = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(device.physical, *surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    vkGetPhysicalDeviceSurfaceFormatsKHR(device.physical, *surface, &formatCount, formats.data());
    const VkFormat format = vulkanFormat(desc.format);
    if (std::none_of(formats.begin(), formats.end(), [&](const VkSurfaceFormatKHR& f) { return f.format == format; }))
        return VESK_ERROR_FORMAT_NOT_SUPPORTED;
    // sRGB non-linear is the only colour space Vesk names.
    if (desc.colorSpace != VESK_COLOR_SPACE_SRGB_NONLINEAR ||
        std::none_of(formats.begin(), formats.end(),
                     [](const VkSurfaceFormatKHR& f) { return f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR; }))
        return VESK_ERROR_COLOR_SPACE_NOT_SUPPORTED;

    auto info = vkStruct<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
    info.surface = *surface;
    info.minImageCount = imageCount;
    info.imageFormat = format;
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = swapchainUsage(desc.usage);
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = modes[desc.presentMode];
    info.clipped = VK_FALSE;
    // Passing the old swapchain lets Vulkan reuse its resources and retires it, but it still has
    // to be destroyed separately.
    info.oldSwapchain = old != nullptr ? old->swapchain : VK_NULL_HANDLE;
    SwapchainRecord record{VK_NULL_HANDLE, desc.queue, nullptr, 0, 0, 0};
    // A failure here returns without the undo, since no swapchain or image exists yet.
    if (const VkResult made = device.vk.vkCreateSwapchainKHR(device.device, &info, nullptr, &record.swapchain);
        made != VK_SUCCESS)
        return translateResult(device, made);
    // Shared by a failed makeImages and by keepRecord. Views go before the swapchain because they
    // refer to its images.
    const auto undo = [&] {
        destroyImages(device, record);
        device.vk.vkDestroySwapchainKHR(device.device, record.swapchain, nullptr);
    };
    if (!makeImages(device, desc, extent, record)) {
        undo();
        return VESK_ERROR_BACKEND;
    }
    return keepRecord(device.swapchains, record, out, undo);
}

}  // namespace

VeskResult getPreferredSurfaceFormat(VeskDevice* object, VeskHandle surfaceHandle, uint32_t* format) {
    Device& device = *static_cast<Device*>(object);
    VkSurfaceKHR* surface = device.instance->surfaces.lookup(surfaceHandle);
    if (surface == nullptr || format == nullptr) return VESK_ERROR_INVALID_HANDLE;
    VkResult result = VK_SUCCESS;
    const std::vector<VkSurfaceFormatKHR> kept = keptFormats(device, *surface, &result);
    if (result != VK_SUCCESS) return translateResult(device, result);
    if (kept.empty()) return VESK_ERROR_SURFACE_UNAVAILABLE;
    const bool bgra = std::any_of(kept.begin(), kept.end(),
                                  [](const VkSurfaceFormatKHR& f) { return f.format == VK_FORMAT_B8G8R8A8_UNORM; });
    // BGRA 8-bit UNORM wins wherever it stands in the list; otherwise the surface's first kept
    // format does. The search that follows cannot miss, since keptFormats only passes formats that
    // some listed number maps to.
    const VkFormat chosen = bgra ? VK_FORMAT_B8G8R8A8_UNORM : kept.front().format;
    *format = *std::find_if(std::begin(kSwapchainFormats), std::end(kSwapchainFormats),
                            [&](uint32_t vesk) { return vulkanFormat(vesk) == chosen; });
    return VESK_SUCCESS;
}

// The early returns leave the old swapchain alive. Past them it is released even if the new one
// could not be made, so the caller must drop that handle either way.
VeskResult createSwapchain(VeskDevice* object, const VeskSwapchainDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const VeskResult result = makeSwapchain(device, *desc, out);
    // The old swapchain is retired whatever the outcome.
    releaseOld(device, desc->oldSwapchain);
    return result;
}

VeskResult destroySwapchain(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    // releaseOld passes over unknown handles in silence, so the error has to be found here. A lost
    // device is no obstacle, which lets its swapchains still be destroyed.
    if (device.swapchains.lookup(handle) == nullptr) return VESK_ERROR_INVALID_HANDLE;
    releaseOld(device, handle);
    return VESK_SUCCESS;
}

VeskResult acquire(VeskDevice* object, VeskHandle handle, VeskHandle* texture, VeskHandle* view) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    SwapchainRecord* record = device.swapchains.lookup(handle);
    if (record == nullptr || texture == nullptr || view == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The semaphore must be chosen before Vulkan tells which image comes, so it follows a ring of
    // its own. With 3 images the ring starts at 0 and successive acquires use 1, 2, 0.
    const uint32_t next = (record->ring + 1) % record->imageCount;
    uint32_t index = 0;
    const VkResult result = device.vk.vkAcquireNextImageKHR(device.device, record->swapchain, kAcquireTimeout,
                                                            record->images[next].acquired, VK_NULL_HANDLE, &index);
    const VeskResult translated = translateResult(device, result);
    if (translated != VESK_SUCCESS) return translated;
    // Both fields move only on success. After a failed acquire, submit and present still refer to
    // the previous image and semaphore.
    record->currentImage = index;
    record->ring = next;
    *texture = record->images[index].texture;
    *view = record->images[index].view;
    return VESK_SUCCESS;
}

VeskResult present(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    SwapchainRecord* record = device.swapchains.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    QueueRecord* queue = device.queues.lookup(record->queue);
    if (queue == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
    info.waitSemaphoreCount = 1;
    // Chosen by image index, unlike the acquired semaphore. The submit that rendered the image
    // must have signalled it, or the present would have nothing to wait for.
    info.pWaitSemaphores = &record->images[record->currentImage].presentable;
    info.swapchainCount = 1;
    info.pSwapchains = &record->swapchain;
    info.pImageIndices = &record->currentImage;
    return translateResult(device, device.vk.vkQueuePresentKHR(queue->queue, &info));
}

// For teardown, while the device and its texture and view tables still exist, as destroyImages
// uses all three. The swapchain records themselves stay in their table.
void destroySwapchainObjects(Device& device) {
    device.swapchains.forEach([&device](SwapchainRecord& record) {
        destroyImages(device, record);
        device.vk.vkDestroySwapchainKHR(device.device, record.swapchain, nullptr);
    });
}

}  // namespace vesk::vulkan
