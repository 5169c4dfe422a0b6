// Texture-to-texture copies inside the Vulkan backend's copy passes.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// Copies one region from a copy-source texture into a copy-destination texture; 24, with nothing
// recorded, when a handle is not live or the region does not fit both textures alike.
VeskResult cmdCopyTextureToTexture(VeskDevice* device, VeskHandle commandBuffer, const VeskTextureRegion* source,
                                   const VeskTextureRegion* destination, const VeskExtent3D* extent);

}  // namespace vesk::vulkan
