/*
 * Turns a texture format and extent into the buffer layout a copy needs. copyLayout asks copyBlock
 * for the bytes and texel dimensions of one block, counts the blocks across and down, and pads
 * each row to the pitch alignment. copyBlock takes formats 1 to 35 from a table, 36 to 89 from
 * compressedBlock and the rest from a switch, with 0 bytes marking a format that has no layout.
 * Nothing is kept between calls.
 */
#include "render/vesk/copy_layout.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {

// Texel sizes of the uncompressed colour formats 1 to 35.
constexpr std::array<uint8_t, 36> colourBytes{0, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4,  4,  4,  2, 2, 2, 4, 4,
                                              4, 8, 8, 8, 4, 4, 4, 8, 8, 8, 16, 16, 16, 4, 4, 4, 4, 4};

// The 54 compressed formats 36 to 89, in the Vulkan order from BC1 to ASTC 12x12.
CopyBlock compressedBlock(uint32_t index) {
    constexpr std::array<uint8_t, 26> bcEtcEacBytes{8,  8,  8,  8, 16, 16, 16, 16, 8,  8, 16, 16, 16,
                                                    16, 16, 16, 8, 8,  8,  8,  16, 16, 8, 8,  16, 16};
    if (index < bcEtcEacBytes.size()) return {bcEtcEacBytes[index], 4, 4};
    constexpr std::array<std::array<uint8_t, 2>, 14> astcBlocks{{{4, 4},
                                                                 {5, 4},
                                                                 {5, 5},
                                                                 {6, 5},
                                                                 {6, 6},
                                                                 {8, 5},
                                                                 {8, 6},
                                                                 {8, 8},
                                                                 {10, 5},
                                                                 {10, 6},
                                                                 {10, 8},
                                                                 {10, 10},
                                                                 {12, 10},
                                                                 {12, 12}}};
    // ASTC formats come in pairs that share a block size, hence the halving: format 64 has index
    // 28, and (28 - 26) / 2 = 1 selects 5x4 texels.
    const auto& block = astcBlocks[(index - bcEtcEacBytes.size()) / 2];
    return {16, block[0], block[1]};
}

// Divides instead of masking, so the alignment need not be a power of two: roundUp(24, 10) is 30.
// Alignments 0 and 1 return the value as it is, which also keeps 0 out of the division.
uint64_t roundUp(uint64_t value, uint64_t alignment) {
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace

CopyBlock copyBlock(uint32_t format, uint32_t aspect) {
    if (format >= 1 && format <= 35) return {colourBytes[format], 1, 1};
    if (format >= 36 && format <= 89) return compressedBlock(format - 36);
    switch (format) {
        case 90:
            return {2, 1, 1};
        case 91:
            return {4, 1, 1};
        case 92:
        case 93:
            return {aspect == 1 ? 1u : 4u, 1, 1};
        default:
            return {0, 1, 1};
    }
}

VeskResult copyLayout(uint32_t format, uint32_t aspect, const VeskExtent3D& extent, uint32_t layerCount,
                      uint64_t optimalOffsetAlignment, uint64_t optimalRowPitchAlignment,
                      VeskBufferTextureLayout* layout) {
    const CopyBlock block = copyBlock(format, aspect);
    if (block.bytes == 0) return VESK_ERROR_INVALID_FORMAT;
    // A device alignment smaller than one block, even 0, is raised to the block size.
    const uint64_t rowAlignment = std::max<uint64_t>(optimalRowPitchAlignment, block.bytes);
    // A partly covered block at the edge counts as a whole one. For 10x10 texels of format 36 that
    // is 3 by 3 blocks of 8 bytes: 24 bytes a row, 256 with a pitch alignment of 256, and a slice
    // of 768.
    const uint64_t rows = (uint64_t{extent.height} + block.height - 1) / block.height;
    const uint64_t rowPitch =
        roundUp((uint64_t{extent.width} + block.width - 1) / block.width * block.bytes, rowAlignment);
    VeskBufferTextureLayout result{};
    result.offsetAlignment = std::max<uint64_t>({optimalOffsetAlignment, 4, block.bytes});
    result.rowPitch = static_cast<uint32_t>(rowPitch);
    result.rowCount = static_cast<uint32_t>(rows);
    result.sliceSize = rowPitch * rows;
    result.totalSize = uint64_t{extent.depth} * layerCount * result.sliceSize;
    *layout = result;
    return VESK_SUCCESS;
}

}  // namespace vesk
