/*
 * Turns Vesk's numeric texture descriptions into Vulkan images and image views and keeps a record
 * of each in the device's pools. A texture is checked, created, given memory and then recorded. A
 * view is built from the record its texture handle finds, so its format and layer limits come from
 * there and not from the caller. Creation is refused once the device is lost, while destruction
 * still runs. Records marked as swapchain images can't be destroyed through the handle calls here.
 */
#include "render/vesk/vulkan/textures.h"

#include <algorithm>
#include <array>

#include "render/vesk/vulkan/resource_memory.h"

namespace vesk::vulkan {

namespace {

// Indexed by the Vesk format number, so the order is the mapping: inserting or moving an entry
// renumbers what callers pass. Its size, 36, is also where the block-compressed range of
// vulkanFormat starts.
constexpr std::array<VkFormat, 36> uncompressedFormats{
    VK_FORMAT_UNDEFINED,
    VK_FORMAT_R8_UNORM,
    VK_FORMAT_R8_SNORM,
    VK_FORMAT_R8_UINT,
    VK_FORMAT_R8_SINT,
    VK_FORMAT_R8G8_UNORM,
    VK_FORMAT_R8G8_SNORM,
    VK_FORMAT_R8G8_UINT,
    VK_FORMAT_R8G8_SINT,
    VK_FORMAT_R8G8B8A8_UNORM,
    VK_FORMAT_R8G8B8A8_SNORM,
    VK_FORMAT_R8G8B8A8_UINT,
    VK_FORMAT_R8G8B8A8_SINT,
    VK_FORMAT_R16_UINT,
    VK_FORMAT_R16_SINT,
    VK_FORMAT_R16_SFLOAT,
    VK_FORMAT_R16G16_UINT,
    VK_FORMAT_R16G16_SINT,
    VK_FORMAT_R16G16_SFLOAT,
    VK_FORMAT_R16G16B16A16_UINT,
    VK_FORMAT_R16G16B16A16_SINT,
    VK_FORMAT_R16G16B16A16_SFLOAT,
    VK_FORMAT_R32_UINT,
    VK_FORMAT_R32_SINT,
    VK_FORMAT_R32_SFLOAT,
    VK_FORMAT_R32G32_UINT,
    VK_FORMAT_R32G32_SINT,
    VK_FORMAT_R32G32_SFLOAT,
    VK_FORMAT_R32G32B32A32_UINT,
    VK_FORMAT_R32G32B32A32_SINT,
    VK_FORMAT_R32G32B32A32_SFLOAT,
    VK_FORMAT_B8G8R8A8_UNORM,
    VK_FORMAT_B8G8R8A8_SRGB,
    VK_FORMAT_R8G8B8A8_SRGB,
    VK_FORMAT_B10G11R11_UFLOAT_PACK32,
    VK_FORMAT_E5B9G9R9_UFLOAT_PACK32,
};
// Vesk formats 90 to 93 in order; the last two also hold stencil, which formatAspect and
// createTextureView test for as 92 and 93.
constexpr std::array<VkFormat, 4> depthFormats{VK_FORMAT_D16_UNORM, VK_FORMAT_D32_SFLOAT, VK_FORMAT_D24_UNORM_S8_UINT,
                                               VK_FORMAT_D32_SFLOAT_S8_UINT};

// The six lowest bits; createTexture refuses a usage with any higher bit set.
constexpr uint32_t kKnownUsage = 63;

// Translates Vesk usage bits one by one. The render target bit needs the format too, since Vulkan
// has separate attachment usages for colour and for depth.
VkImageUsageFlags imageUsage(uint32_t usage, uint32_t format) {
    VkImageUsageFlags flags = 0;
    if (usage & VESK_TEXTURE_USAGE_STORAGE) flags |= VK_IMAGE_USAGE_STORAGE_BIT;
    if ((usage & VESK_TEXTURE_USAGE_RENDER_TARGET) && format != 0)
        flags |=
            isDepthFormat(format) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (usage & (VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_SAMPLED_ALSO)) flags |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (usage & VESK_TEXTURE_USAGE_COPY_SOURCE) flags |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (usage & VESK_TEXTURE_USAGE_COPY_DESTINATION) flags |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    return flags;
}

}  // namespace

// Three ranges: 0 to 35 from the table, 36 to 89 by offset, 90 to 93 from the depth table.
VkFormat vulkanFormat(uint32_t format) {
    if (format < uncompressedFormats.size()) return uncompressedFormats[format];
    // Relies on Vulkan numbering its BC, ETC2 and ASTC LDR formats without gaps. Format 36 gives
    // BC1_RGB_UNORM_BLOCK itself, 37 its sRGB sibling, and 89 lands 53 further on, at
    // ASTC_12x12_SRGB_BLOCK.
    if (format <= 89) return static_cast<VkFormat>(VK_FORMAT_BC1_RGB_UNORM_BLOCK + (format - 36));
    if (format <= 93) return depthFormats[format - 90];
    return VK_FORMAT_UNDEFINED;
}

bool isDepthFormat(uint32_t format) { return format >= 90 && format <= 93; }

// Every aspect the format has; a view may narrow this to one of depth and stencil.
VkImageAspectFlags formatAspect(uint32_t format) {
    if (format == 92 || format == 93) return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    return isDepthFormat(format) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

// Each refused description gets the invalid handle code, whichever field is at fault, and *out is
// written only on success. Limits that depend on the hardware, such as the largest extent, aren't
// tested here.
VeskResult createTexture(VeskDevice* object, const VeskTextureDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr || desc->dimension > 2 || desc->format == 0 ||
        vulkanFormat(desc->format) == VK_FORMAT_UNDEFINED || desc->sampleCountLog2 > 6 || desc->allocationMode > 2 ||
        (desc->usage & ~kKnownUsage) || desc->width == 0 || desc->height == 0 || desc->depth == 0 ||
        desc->mipLevelCount == 0 || desc->arrayLayerCount == 0)
        return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    // Dimension 0, 1 or 2 maps to 1D, 2D or 3D, which Vulkan numbers consecutively.
    info.imageType = static_cast<VkImageType>(VK_IMAGE_TYPE_1D + desc->dimension);
    // Vulkan allows cube views only on images created with this flag, and the flag itself requires
    // a square 2D image with at least six layers. It is set whenever the shape allows, as the
    // description has no cube field.
    if (desc->dimension == 1 && desc->width == desc->height && desc->arrayLayerCount >= 6)
        info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    // Lets the depth slices of a 3D image be viewed as a 2D image or 2D array.
    if (desc->dimension == 2) info.flags |= VK_IMAGE_CREATE_2D_ARRAY_COMPATIBLE_BIT;
    info.format = vulkanFormat(desc->format);
    info.extent = {desc->width, desc->height, desc->depth};
    info.mipLevels = desc->mipLevelCount;
    info.arrayLayers = desc->arrayLayerCount;
    // Vulkan's sample count bits equal the counts: a log2 of 2 gives 4 samples, and the permitted
    // maximum of 6 gives 64.
    info.samples = static_cast<VkSampleCountFlagBits>(1u << desc->sampleCountLog2);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = imageUsage(desc->usage, desc->format);
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    if (device.vk.vkCreateImage(device.device, &info, nullptr, &image) != VK_SUCCESS) return VESK_ERROR_BACKEND;

    VeskAllocation allocation{};
    // Memory comes after the image because its size and alignment requirements can be asked only
    // of an existing image.
    if (const VeskResult result = bindNewMemory(
            device, image, {kResourceOptimal, desc->allocationMode, 0, kMemoryDeviceLocal, 0}, &allocation);
        result != VESK_SUCCESS)
        return result;
    // Filled by position, so the values must follow the field order of TextureRecord; the false is
    // swapchainImage.
    const TextureRecord record{image,
                               desc->width,
                               desc->height,
                               desc->depth,
                               desc->mipLevelCount,
                               desc->arrayLayerCount,
                               allocation,
                               info.imageType,
                               formatAspect(desc->format),
                               desc->usage,
                               desc->format,
                               false,
                               desc->sampleCountLog2};
    // If the pool can't take the record, the image is destroyed before the memory under it is
    // freed.
    return keepRecord(device.textures, record, out, [&] {
        device.vk.vkDestroyImage(device.device, image, nullptr);
        device.memory.free(allocation);
    });
}

VeskResult destroyTexture(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    TextureRecord* found = device.textures.lookup(handle);
    // A swapchain's images go with their swapchain.
    if (found == nullptr || found->swapchainImage) return VESK_ERROR_INVALID_HANDLE;
    // Copied before the release, since found points into the pool and the image and allocation are
    // still needed afterwards.
    const TextureRecord record = *found;
    device.textures.release(handle);
    device.vk.vkDestroyImage(device.device, record.image, nullptr);
    device.memory.free(record.allocation);
    return VESK_SUCCESS;
}

// Subtracts instead of adding so that a huge count can't wrap. With base 1, count 0xFFFFFFFF and
// total 4, the sum would wrap to 0 and pass, but the count is compared with 3 and fails. Testing
// base < total first keeps the subtraction from going below zero.
bool withinTexture(uint32_t base, uint32_t count, uint32_t total) {
    return count != 0 && base < total && count <= total - base;
}

VeskResult createTextureView(VeskDevice* object, const VeskTextureViewDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr || desc->viewType > 5) return VESK_ERROR_INVALID_HANDLE;
    const TextureRecord* texture = device.textures.lookup(desc->texture);
    if (texture == nullptr || !withinTexture(desc->baseMipLevel, desc->mipLevelCount, texture->mipLevels) ||
        !withinTexture(desc->baseArrayLayer, desc->arrayLayerCount, texture->arrayLayers))
        return VESK_ERROR_INVALID_HANDLE;
    // Indexed by the Vesk view type, which the check against 5 above keeps in range.
    constexpr VkImageViewType viewTypes[6] = {VK_IMAGE_VIEW_TYPE_1D,         VK_IMAGE_VIEW_TYPE_2D,
                                              VK_IMAGE_VIEW_TYPE_2D_ARRAY,   VK_IMAGE_VIEW_TYPE_CUBE,
                                              VK_IMAGE_VIEW_TYPE_CUBE_ARRAY, VK_IMAGE_VIEW_TYPE_3D};
    const uint32_t aspectCount = (texture->format == 92 || texture->format == 93) ? 2 : 1;
    VkImageAspectFlags aspect = formatAspect(texture->format);
    // A view whose plane count equals the format's number of aspects covers them all. Otherwise a
    // depth format is narrowed to one: for format 92 with planeCount 1, aspect 1 selects stencil
    // and other values depth. Colour formats keep the colour aspect.
    if (desc->planeCount != aspectCount && isDepthFormat(texture->format))
        aspect = desc->aspect == 1 ? VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_DEPTH_BIT;
    auto info = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    info.image = texture->image;
    info.viewType = viewTypes[desc->viewType];
    info.format = vulkanFormat(texture->format);
    info.subresourceRange = {aspect, desc->baseMipLevel, desc->mipLevelCount, desc->baseArrayLayer,
                             desc->arrayLayerCount};
    VkImageView view = VK_NULL_HANDLE;
    if (device.vk.vkCreateImageView(device.device, &info, nullptr, &view) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    // The size kept is that of the view's first mip, halved per level and never below 1: a 256x4
    // texture viewed from mip 3 is recorded as 32x1.
    const TextureViewRecord record{view,
                                   texture->image,
                                   std::max(texture->width >> desc->baseMipLevel, 1u),
                                   std::max(texture->height >> desc->baseMipLevel, 1u),
                                   desc->arrayLayerCount,
                                   aspect,
                                   texture->format,
                                   false};
    return keepRecord(device.textureViews, record, out,
                      [&] { device.vk.vkDestroyImageView(device.device, view, nullptr); });
}

VeskResult destroyTextureView(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    TextureViewRecord* found = device.textureViews.lookup(handle);
    if (found == nullptr || found->swapchainImage) return VESK_ERROR_INVALID_HANDLE;
    const VkImageView view = found->view;
    device.textureViews.release(handle);
    device.vk.vkDestroyImageView(device.device, view, nullptr);
    return VESK_SUCCESS;
}

// Views go first, because Vulkan wants an image's views destroyed before the image. swapchainImage
// isn't looked at here, so swapchain records must have left both pools before this runs.
void destroyTextureObjects(Device& device) {
    device.textureViews.forEach(
        [&device](TextureViewRecord& record) { device.vk.vkDestroyImageView(device.device, record.view, nullptr); });
    device.textures.forEach([&device](TextureRecord& record) {
        device.vk.vkDestroyImage(device.device, record.image, nullptr);
        device.memory.free(record.allocation);
    });
}

}  // namespace vesk::vulkan
