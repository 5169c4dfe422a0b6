// The layout of texture data in a buffer for copies: block sizes of the texture formats and the
// row pitch, slice and total size that follow from the device's copy alignments.
#pragma once

#include <cstdint>

#include "render/vesk/vesk.h"

namespace vesk {

struct CopyBlock {
    uint32_t bytes;  // 0: the format has no copy layout
    uint32_t width;
    uint32_t height;
};

// aspect: 1 selects the stencil of a combined depth-stencil format, anything else its depth.
CopyBlock copyBlock(uint32_t format, uint32_t aspect);

// 0, or 22 when the format has no copy layout.
VeskResult copyLayout(uint32_t format, uint32_t aspect, const VeskExtent3D& extent, uint32_t layerCount,
                      uint64_t optimalOffsetAlignment, uint64_t optimalRowPitchAlignment,
                      VeskBufferTextureLayout* layout);

}  // namespace vesk
