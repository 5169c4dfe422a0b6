/*
 * Checks how many bytes a texture copy needs in a buffer. copyBlock gives a format's block size in
 * bytes and texels; copyLayout turns that, with the extent, layer count and device alignments,
 * into row pitch, slice size and total size.
 */
#include "render/vesk/copy_layout.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(CopyBlockTest, FormatsHaveTheirTexelOrBlockSizes) {
    // The aspect matters for format 92, which takes 4 bytes with aspect 0 and 1 byte with aspect
    // 1. Unknown formats report 0 bytes but keep a 1 by 1 block.
    struct Case {
        uint32_t format;
        uint32_t aspect;
        uint32_t bytes, width, height;
    };
    const Case cases[] = {
        {1, 0, 1, 1, 1},     {8, 0, 2, 1, 1},     {9, 0, 4, 1, 1},   {15, 0, 2, 1, 1},  {21, 0, 8, 1, 1},
        {24, 0, 4, 1, 1},    {30, 0, 16, 1, 1},   {31, 0, 4, 1, 1},  {35, 0, 4, 1, 1},  {36, 0, 8, 4, 4},   // BC1
        {40, 0, 16, 4, 4},   {44, 0, 8, 4, 4},    {46, 0, 16, 4, 4}, {51, 0, 16, 4, 4}, {52, 0, 8, 4, 4},   // ETC2
        {57, 0, 16, 4, 4},   {61, 0, 16, 4, 4},   {62, 0, 16, 4, 4}, {64, 0, 16, 5, 4}, {76, 0, 16, 8, 8},  // ASTC
        {88, 0, 16, 12, 12}, {89, 0, 16, 12, 12}, {90, 0, 2, 1, 1},  {91, 1, 4, 1, 1},  {92, 0, 4, 1, 1},
        {92, 1, 1, 1, 1},    {93, 1, 1, 1, 1},    {0, 0, 0, 1, 1},   {94, 0, 0, 1, 1},  {4294967295u, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const CopyBlock block = copyBlock(c.format, c.aspect);
        EXPECT_EQ(block.bytes, c.bytes) << c.format;
        EXPECT_EQ(block.width, c.width) << c.format;
        EXPECT_EQ(block.height, c.height) << c.format;
    }
}

// A row of 100 texels at 4 bytes is 400 bytes, padded to 512 for a pitch alignment of 256; 3 rows
// make a slice of 1536. The 4 deep, 6 layer case stacks 24 slices of 96 bytes into 2304. In these
// cases the offset alignment is the largest of 4, the block size and the device's own value.
TEST(CopyLayoutTest, RowsAreAlignedToTheDevicesPitchAndSlicesStack) {
    struct Case {
        uint32_t format;
        VeskExtent3D extent;
        uint32_t layers;
        uint64_t offsetAlign, rowAlign;
        VeskBufferTextureLayout expected;
    };
    const Case cases[] = {
        {9, {100, 3, 1}, 1, 1, 256, {4, 1536, 1536, 512, 3}},
        {9, {100, 3, 1}, 1, 128, 128, {128, 1536, 1536, 512, 3}},
        {36, {5, 5, 1}, 1, 1, 1, {8, 32, 32, 16, 2}},     // BC1: 2 x 2 blocks of 8 bytes
        {30, {3, 2, 4}, 6, 1, 1, {16, 2304, 96, 48, 2}},  // RGBA32 float, 4 deep, 6 layers
        {1, {3, 1, 1}, 1, 2, 1, {4, 3, 3, 3, 1}},         // offsets are at least 4-aligned
    };
    for (const Case& c : cases) {
        VeskBufferTextureLayout layout{};
        ASSERT_EQ(copyLayout(c.format, 0, c.extent, c.layers, c.offsetAlign, c.rowAlign, &layout), VESK_SUCCESS);
        EXPECT_EQ(layout.offsetAlignment, c.expected.offsetAlignment) << c.format;
        EXPECT_EQ(layout.totalSize, c.expected.totalSize) << c.format;
        EXPECT_EQ(layout.sliceSize, c.expected.sliceSize) << c.format;
        EXPECT_EQ(layout.rowPitch, c.expected.rowPitch) << c.format;
        EXPECT_EQ(layout.rowCount, c.expected.rowCount) << c.format;
    }
}

TEST(CopyLayoutTest, FormatsWithoutALayoutGiveTwentyTwoAndWriteNothing) {
    for (uint32_t format : {0u, 94u, 1000u}) {
        // The sevens are markers: totalSize must still hold its own after the refusal.
        VeskBufferTextureLayout layout{7, 7, 7, 7, 7};
        EXPECT_EQ(copyLayout(format, 0, {4, 4, 1}, 1, 1, 1, &layout), VESK_ERROR_INVALID_FORMAT) << format;
        EXPECT_EQ(layout.totalSize, 7u);
    }
}

}  // namespace
}  // namespace vesk
