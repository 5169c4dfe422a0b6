// A texture cleared by a graphics pass, patched by a copy and read back byte for byte on lavapipe.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeOffscreen = Lavapipe;

constexpr uint32_t kSize = 64;
// The patch covers x 10 to 13 and y 20 to 23. Its unequal offsets make swapped axes show, and it
// touches no edge of the texture.
constexpr uint32_t kPatchX = 10, kPatchY = 20, kPatch = 4;

// Names a single mip and layer, which is all the texture that uses it has. Both states are plain
// integers, so swapping them still compiles; before comes first.
VeskTextureBarrier transition(VeskHandle texture, uint32_t before, uint32_t after) {
    return {texture, 0, 1, 0, 1, before, after};
}

// The texture goes from undefined to colour attachment, copy destination and copy source, and
// every barrier has to start from the state the one before it ended in. The clear fills the
// texture, the patch overwrites 16 texels, and the final comparison checks both at once.
TEST_P(LavapipeOffscreen, AClearedAndPatchedTextureReadsBackByteForByte) {
    createDevice();
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
    ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);

    // Three usages for three steps: the clear renders, the patch copies in and the readback copies
    // out.
    const VeskTextureDesc textureDesc{
        1,     VESK_FORMAT_BGRA8_UNORM,
        kSize, kSize,
        1,     1,
        1,     0,
        0,     VESK_TEXTURE_USAGE_RENDER_TARGET | VESK_TEXTURE_USAGE_COPY_SOURCE | VESK_TEXTURE_USAGE_COPY_DESTINATION};
    VeskHandle texture = 0, view = 0;
    ASSERT_EQ(veskCreateTexture(device, &textureDesc, &texture), VESK_SUCCESS);
    const VeskTextureViewDesc viewDesc{texture, 1, 0, 1, 0, 1, 0, 1};
    ASSERT_EQ(veskCreateTextureView(device, &viewDesc, &view), VESK_SUCCESS);

    // The two layouts are queried apart because the pitch depends on the region's width; rows of
    // the patch must be stepped with its own pitch.
    VeskBufferTextureLayout whole{}, patch{};
    ASSERT_EQ(veskGetBufferTextureLayout(device, VESK_FORMAT_BGRA8_UNORM, 0, {kSize, kSize, 1}, 1, &whole),
              VESK_SUCCESS);
    ASSERT_EQ(veskGetBufferTextureLayout(device, VESK_FORMAT_BGRA8_UNORM, 0, {kPatch, kPatch, 1}, 1, &patch),
              VESK_SUCCESS);
    const VeskBufferDesc readbackDesc{whole.totalSize, VESK_MEMORY_KIND_READBACK, 0, VESK_BUFFER_USAGE_COPY_DESTINATION,
                                      0};
    const VeskBufferDesc uploadDesc{patch.totalSize, VESK_MEMORY_KIND_UPLOAD, 0, VESK_BUFFER_USAGE_COPY_SOURCE, 0};
    VeskHandle readback = 0, upload = 0;
    ASSERT_EQ(veskCreateBuffer(device, &readbackDesc, &readback), VESK_SUCCESS);
    ASSERT_EQ(veskCreateBuffer(device, &uploadDesc, &upload), VESK_SUCCESS);
    // Starts zeroed, so any padding between rows is uploaded as defined bytes.
    std::vector<uint8_t> patchBytes(patch.totalSize);
    // Writes the texel's own coordinates into its first two bytes, so all 16 differ and a shifted,
    // mirrored or transposed copy is caught. Texel 3, 2 holds 3, 2, 7, 9 at two pitches plus 12
    // bytes.
    for (uint32_t y = 0; y < kPatch; ++y)
        for (uint32_t x = 0; x < kPatch; ++x)
            std::memcpy(&patchBytes[y * patch.rowPitch + x * 4],
                        std::array<uint8_t, 4>{uint8_t(x), uint8_t(y), 7, 9}.data(), 4);
    ASSERT_EQ(device->ops->writeBuffer(device, upload, 0, patchBytes.data(), patchBytes.size()), VESK_SUCCESS);

    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    const VeskTextureBarrier toTarget =
        transition(texture, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COLOR_ATTACHMENT);
    const VeskBarrierGroup beforeGroup{0, 0, 0, nullptr, 1, &toTarget, 0, 0};
    const VeskBarrierDesc before{1, &beforeGroup};
    VeskRenderAttachment colour{view, 0, 1, 1, {}};
    // Multiples of 1/255 convert back to whole bytes, and the four values differ, so exchanged
    // channels are noticed.
    colour.clear.color[0] = 51 / 255.f;  // red, green, blue, alpha: BGRA bytes 153, 102, 51, 255
    colour.clear.color[1] = 102 / 255.f;
    colour.clear.color[2] = 153 / 255.f;
    colour.clear.color[3] = 1.f;
    const VeskFramebufferDesc framebuffer{1, &colour, nullptr};
    ASSERT_EQ(veskCmdBeginGraphicsPass(device, commands, &framebuffer, &before), VESK_SUCCESS);
    // Carried by the end of the graphics pass, so the clear is complete and the texture ready to
    // be written before the copy pass opens.
    const VeskTextureBarrier toCopyTarget =
        transition(texture, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, VESK_TEXTURE_STATE_COPY_DESTINATION);
    const VeskBarrierGroup endGroup{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopyTarget, 0, 0};
    const VeskBarrierDesc end{1, &endGroup};
    ASSERT_EQ(veskCmdEndGraphicsPass(device, commands, &end), VESK_SUCCESS);

    // Needs no barrier of its own, because the end of the graphics pass already made the
    // transition.
    ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(
        veskCmdCopyBufferToTexture(device, commands, {upload, 0, patch.sliceSize, patch.rowPitch},
                                   {texture, 0, 0, 0, 1, int32_t(kPatchX), int32_t(kPatchY), 0}, {kPatch, kPatch, 1}),
        VESK_SUCCESS);
    // Both sides are the transfer stage: the patch and the readback are two copies, and without
    // this barrier the second could read texels before the first had written them.
    const VeskTextureBarrier toCopySource =
        transition(texture, VESK_TEXTURE_STATE_COPY_DESTINATION, VESK_TEXTURE_STATE_COPY_SOURCE);
    const VeskBarrierGroup copyGroup{VESK_STAGE_TRANSFER, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopySource, 0, 0};
    const VeskBarrierDesc copyBarrier{1, &copyGroup};
    ASSERT_EQ(veskCmdEndCopyPass(device, commands, &copyBarrier), VESK_SUCCESS);
    copyTextureOut(commands, texture, readback, whole, {kSize, kSize, 1});
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    submitAndWait(queue, commands, timeline);

    // Checks every texel against a value worked out from its position, so damage around the patch
    // is found as well as inside it.
    EXPECT_EQ(wrongTexels(readback, whole, kSize, kSize,
                          [](uint32_t x, uint32_t y) {
                              // The ranges are half open: texel 12, 21 is inside and must read 2,
                              // 1, 7, 9, while 14, 20 is just outside and must keep the clear
                              // colour.
                              const bool patched =
                                  x >= kPatchX && x < kPatchX + kPatch && y >= kPatchY && y < kPatchY + kPatch;
                              return patched ? std::array<uint8_t, 4>{uint8_t(x - kPatchX), uint8_t(y - kPatchY), 7, 9}
                                             : std::array<uint8_t, 4>{153, 102, 51, 255};
                          }),
              0);
    // The view goes before the texture it looks at. Repeating both calls then shows that destroyed
    // handles are refused.
    EXPECT_EQ(veskDestroyTextureView(device, view), VESK_SUCCESS);
    EXPECT_EQ(veskDestroyTexture(device, texture), VESK_SUCCESS);
    EXPECT_EQ(veskDestroyTexture(device, texture), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskDestroyTextureView(device, view), VESK_ERROR_INVALID_HANDLE);
}

TEST_P(LavapipeOffscreen, BadTextureDescriptionsAndStaleTexturesGiveTwentyFour) {
    createDevice();
    struct Case {
        const char* what;
        VeskTextureDesc desc;
    };
    // Apart from the field its label names, each row uses values that the textures accepted below
    // also use, or the small 4 by 4 size. The sample count is an exponent: 7 stands for the 128
    // samples of its label and 0 for one.
    const Case cases[] = {
        {"format 0", {1, 0, 4, 4, 1, 1, 1, 0, 0, VESK_TEXTURE_USAGE_SAMPLED}},
        {"format 94", {1, 94, 4, 4, 1, 1, 1, 0, 0, VESK_TEXTURE_USAGE_SAMPLED}},
        {"dimension 3", {3, 9, 4, 4, 1, 1, 1, 0, 0, VESK_TEXTURE_USAGE_SAMPLED}},
        {"128 samples", {1, 9, 4, 4, 1, 1, 1, 7, 0, VESK_TEXTURE_USAGE_SAMPLED}},
        {"no width", {1, 9, 0, 4, 1, 1, 1, 0, 0, VESK_TEXTURE_USAGE_SAMPLED}},
        {"unknown usage", {1, 9, 4, 4, 1, 1, 1, 0, 0, 64}},
    };
    for (const Case& c : cases) {
        // Seeded with 5 so that a refused create that still wrote its output would be noticed.
        VeskHandle texture = 5;
        EXPECT_EQ(veskCreateTexture(device, &c.desc, &texture), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(texture, 5u);
    }
    // The ranges would suit a plain one-layer texture, which leaves the unknown texture handle as
    // the reason for the refusal.
    const VeskTextureViewDesc staleView{0x7F01, 1, 0, 1, 0, 1, 0, 1};
    VeskHandle view = 5;
    EXPECT_EQ(veskCreateTextureView(device, &staleView, &view), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(view, 5u);
    // A texture left live goes with the device, which the validated run checks.
    const VeskTextureDesc cube{1, 9, 16, 16, 1, 1, 6, 0, 0, VESK_TEXTURE_USAGE_SAMPLED};
    VeskHandle texture = 0;
    ASSERT_EQ(veskCreateTexture(device, &cube, &texture), VESK_SUCCESS);
    // Takes all six layers of the square texture, as a cube needs one per face.
    const VeskTextureViewDesc cubeView{texture, 3, 0, 1, 0, 6, 0, 1};
    EXPECT_EQ(veskCreateTextureView(device, &cubeView, &view), VESK_SUCCESS);
}

// A view's range must hold at least one mip and one layer, and base plus count may not pass what
// the texture has, here 2 mips and 3 layers.
TEST_P(LavapipeOffscreen, ViewsOfMipsOrLayersTheTextureLacksGiveTwentyFour) {
    createDevice();
    // Two mip levels and three layers.
    const VeskTextureDesc desc{1, 9, 8, 8, 1, 2, 3, 0, 0, VESK_TEXTURE_USAGE_SAMPLED};
    VeskHandle texture = 0;
    ASSERT_EQ(veskCreateTexture(device, &desc, &texture), VESK_SUCCESS);
    struct Case {
        const char* what;
        uint32_t baseMip, mipCount, baseLayer, layerCount;
    };
    // Each row breaks one axis and keeps the other valid. Mip 1 with a count of 2 ends at 3, past
    // 2. The wrapping rows are there for the arithmetic: 1 + UINT32_MAX is 0 and 2 + UINT32_MAX is
    // 1 in 32 bits, so a check that simply added base and count would let them through.
    const Case refused[] = {
        {"a base mip past the last", 2, 1, 0, 3},
        {"mips past the last", 1, 2, 0, 3},
        {"no mips", 0, 0, 0, 3},
        {"a mip count that wraps", 1, UINT32_MAX, 0, 3},
        {"a base layer past the last", 0, 2, 3, 1},
        {"layers past the last", 0, 2, 1, 3},
        {"no layers", 0, 2, 0, 0},
        {"a layer count that wraps", 0, 2, 2, UINT32_MAX},
    };
    for (const Case& c : refused) {
        const VeskTextureViewDesc viewDesc{texture, 2, c.baseMip, c.mipCount, c.baseLayer, c.layerCount, 0, 1};
        VeskHandle view = 5;
        EXPECT_EQ(veskCreateTextureView(device, &viewDesc, &view), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(view, 5u) << c.what;
    }
    // The largest range that starts at mip 1 and layer 1: 1 + 1 reaches 2 mips and 1 + 2 reaches 3
    // layers, both exactly at the end. It catches a check that is too strict by one.
    const VeskTextureViewDesc last{texture, 2, 1, 1, 1, 2, 0, 1};
    VeskHandle view = 0;
    EXPECT_EQ(veskCreateTextureView(device, &last, &view), VESK_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeOffscreen, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
