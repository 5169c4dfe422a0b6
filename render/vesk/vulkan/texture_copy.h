// Texture regions of the Vulkan backend's copies, and texture-to-texture copies inside its copy passes.
#pragma once

#include "render/vesk/copy_layout.h"
#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// Whether a region of the extent lies inside one mip level and layer range of the texture, on
// the format's block grid (a partial block only where the region reaches the mip's edge).
bool textureRegionFits(const TextureRecord& texture, const VeskTextureRegion& region, const VeskExtent3D& extent,
                       const CopyBlock& block);

// Copies one region from a copy-source texture into a copy-destination texture; 24, with nothing
// recorded, when a handle is not live or the region does not fit both textures alike.
VeskResult cmdCopyTextureToTexture(VeskDevice* device, VeskHandle commandBuffer, const VeskTextureRegion* source,
                                   const VeskTextureRegion* destination, const VeskExtent3D* extent);

}  // namespace vesk::vulkan
