/*
 * Records copies between two textures and checks beforehand what Vulkan would leave undefined. The
 * region check is shared beyond this code: it tests one region against a texture's mip size,
 * layers and block grid. The copy command applies it to both ends after comparing formats, usage
 * and sample counts, and records a single image copy only if everything holds.
 */
#include "render/vesk/vulkan/texture_copy.h"

#include <algorithm>

#include "render/vesk/copy_layout.h"

namespace vesk::vulkan {

namespace {

// Each level halves the size, rounding down but never below 1: width 5 gives 5, 2, 1, 1.
uint32_t mipSize(uint32_t size, uint32_t mip) { return std::max(size >> mip, 1u); }

}  // namespace

// Tells whether a region lies inside one mip level and on the block grid. Zero extents pass, so
// callers that forbid them must check that themselves.
bool textureRegionFits(const TextureRecord& texture, const VeskTextureRegion& region, const VeskExtent3D& extent,
                       const CopyBlock& block) {
    // The mip check comes first because mipSize shifts by that level. Layers are compared by
    // subtraction so the sum cannot wrap: with 6 layers, base 4 and count 3 fail, as 3 > 6 - 4.
    if (region.mipLevel >= texture.mipLevels || region.arrayLayerCount == 0 ||
        region.baseArrayLayer > texture.arrayLayers ||
        region.arrayLayerCount > texture.arrayLayers - region.baseArrayLayer)
        return false;
    // A negative offset would turn into a huge number in the unsigned conversion below.
    if (region.x < 0 || region.y < 0 || region.z < 0) return false;
    const uint64_t limits[3] = {mipSize(texture.width, region.mipLevel), mipSize(texture.height, region.mipLevel),
                                mipSize(texture.depth, region.mipLevel)};
    const uint64_t offsets[3] = {uint64_t(region.x), uint64_t(region.y), uint64_t(region.z)};
    const uint64_t sizes[3] = {extent.width, extent.height, extent.depth};
    const uint64_t grid[3] = {block.width, block.height, 1};
    for (int axis = 0; axis < 3; ++axis) {
        if (offsets[axis] + sizes[axis] > limits[axis] || offsets[axis] % grid[axis] != 0) return false;
        // A partial block is allowed only at the edge of the level. With width 10 and blocks of 4,
        // offset 8 and size 2 pass because they end at 10, while offset 4 and size 2 fail.
        if (sizes[axis] % grid[axis] != 0 && offsets[axis] + sizes[axis] != limits[axis]) return false;
    }
    return true;
}

namespace {

bool sameBlock(const CopyBlock& a, const CopyBlock& b) {
    return a.bytes == b.bytes && a.width == b.width && a.height == b.height;
}

// Two regions of one mip level of the same texture that share a layer: Vulkan cannot hold that
// level as a copy source and destination at once.
bool sharesLayers(VeskHandle sourceHandle, const VeskTextureRegion& source, VeskHandle destinationHandle,
                  const VeskTextureRegion& destination) {
    if (sourceHandle != destinationHandle || source.mipLevel != destination.mipLevel) return false;
    // Ranges that merely touch do not overlap: layers 0-1 and 2-3 fail the second test, as 2 < 2
    // is false.
    return source.baseArrayLayer < destination.baseArrayLayer + destination.arrayLayerCount &&
           destination.baseArrayLayer < source.baseArrayLayer + source.arrayLayerCount;
}

}  // namespace

// Both images must already be in the transfer source and destination layouts when the copy runs,
// as no barrier is recorded here.
VeskResult cmdCopyTextureToTexture(VeskDevice* object, VeskHandle handle, const VeskTextureRegion* source,
                                   const VeskTextureRegion* destination, const VeskExtent3D* extent) {
    Device& device = *static_cast<Device*>(object);
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr || source == nullptr || destination == nullptr || extent == nullptr)
        return VESK_ERROR_INVALID_HANDLE;
    const TextureRecord* from = device.textures.lookup(source->texture);
    const TextureRecord* to = device.textures.lookup(destination->texture);
    if (from == nullptr || to == nullptr) return VESK_ERROR_INVALID_HANDLE;
    if (!(from->usage & VESK_TEXTURE_USAGE_COPY_SOURCE) || !(to->usage & VESK_TEXTURE_USAGE_COPY_DESTINATION))
        return VESK_ERROR_INVALID_HANDLE;
    // Depth and stencil copy only between textures of one format; colour between equal blocks.
    const CopyBlock block = copyBlock(from->format, 0);
    const bool colour = from->aspect == VK_IMAGE_ASPECT_COLOR_BIT;
    // A block of 0 bytes marks a format that cannot be copied this way.
    if (block.bytes == 0 || from->aspect != to->aspect || from->imageType != to->imageType ||
        from->sampleCountLog2 != to->sampleCountLog2 || !sameBlock(block, copyBlock(to->format, 0)) ||
        (!colour && from->format != to->format))
        return VESK_ERROR_INVALID_HANDLE;
    // The order matters: sharesLayers adds layer numbers, and the region checks before it have
    // already bounded those sums. One extent serves both ends because their blocks are equal.
    if (extent->width == 0 || extent->height == 0 || extent->depth == 0 ||
        source->arrayLayerCount != destination->arrayLayerCount || !textureRegionFits(*from, *source, *extent, block) ||
        !textureRegionFits(*to, *destination, *extent, block) ||
        sharesLayers(source->texture, *source, destination->texture, *destination))
        return VESK_ERROR_INVALID_HANDLE;

    VkImageCopy region{};
    region.srcSubresource = {from->aspect, source->mipLevel, source->baseArrayLayer, source->arrayLayerCount};
    region.srcOffset = {source->x, source->y, source->z};
    region.dstSubresource = {to->aspect, destination->mipLevel, destination->baseArrayLayer,
                             destination->arrayLayerCount};
    region.dstOffset = {destination->x, destination->y, destination->z};
    region.extent = {extent->width, extent->height, extent->depth};
    device.vk.vkCmdCopyImage(record->buffer, from->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->image,
                             VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan
