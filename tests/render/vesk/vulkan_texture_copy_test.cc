// A region copied from one texture into another, read back byte for byte on lavapipe, and the
// regions that do not fit both textures refused before anything is recorded.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeTextureCopy = Lavapipe;

// Each texture here is 8 x 8 with one mip level and one layer, so in RGBA8 a row holds 32 bytes of
// texels and x or y of 8 is already outside.
constexpr uint32_t kSize = 8;
constexpr uint32_t kCopyUsage = VESK_TEXTURE_USAGE_COPY_SOURCE | VESK_TEXTURE_USAGE_COPY_DESTINATION;

// The two 0, 1 pairs cover the one mip level and the one layer that texture() gives each texture,
// so a barrier made here moves the whole texture between states.
VeskTextureBarrier transition(VeskHandle texture, uint32_t before, uint32_t after) {
    return {texture, 0, 1, 0, 1, before, after};
}

// Tests call createDevice() first and makeCommands() second, then build their textures and buffers
// through the helpers. The handles below are shared by the recording and the submit at the end of
// each test.
class TextureCopy : public LavapipeTextureCopy {
protected:
    void makeCommands() {
        // The order is fixed by the arguments: the allocator needs the queue and the command
        // buffer needs the allocator. The semaphore is handed to submitAndWait() with the
        // commands.
        ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
    }

    // Sizes are fixed at kSize, so a caller varies just what its case is about. The sample count
    // is a power of two: the default 0 means one sample and 2 means four.
    VeskHandle texture(uint32_t format, uint32_t usage, uint32_t sampleCountLog2 = 0, uint32_t dimension = 1) {
        const VeskTextureDesc desc{dimension, format, kSize, kSize, 1, 1, 1, sampleCountLog2, 0, usage};
        VeskHandle made = 0;
        // A failed creation is recorded but does not stop the test, and the handle returned is
        // then 0 unless the call wrote one.
        EXPECT_EQ(veskCreateTexture(device, &desc, &made), VESK_SUCCESS);
        return made;
    }

    VeskBufferTextureLayout layout() {
        // The layout is asked for in RGBA8, yet it also serves the BGRA8 texture because both take
        // four bytes a texel. The row pitch comes from the device and may be larger than the 32
        // bytes a row needs, so callers must use it and not work it out from the width.
        VeskBufferTextureLayout whole{};
        EXPECT_EQ(veskGetBufferTextureLayout(device, VESK_FORMAT_RGBA8_UNORM, 0, {kSize, kSize, 1}, 1, &whole),
                  VESK_SUCCESS);
        return whole;
    }

    // An upload buffer holding a whole texture whose pixel (x, y) is the four given bytes.
    VeskHandle upload(const VeskBufferTextureLayout& whole, std::array<uint8_t, 4> (*pixel)(uint32_t, uint32_t)) {
        const VeskBufferDesc desc{whole.totalSize, VESK_MEMORY_KIND_UPLOAD, 0, VESK_BUFFER_USAGE_COPY_SOURCE, 0};
        VeskHandle buffer = 0;
        EXPECT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS);
        // The vector starts zeroed, so padding between the end of a row's texels and the next row
        // pitch has a known value.
        std::vector<uint8_t> bytes(whole.totalSize);
        // Pixel (3, 2) lands at byte 2 * rowPitch + 12. The array returned by pixel() is a
        // temporary that lives until the end of the memcpy statement, so taking its data() there
        // is valid.
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) std::memcpy(&bytes[y * whole.rowPitch + x * 4], pixel(x, y).data(), 4);
        EXPECT_EQ(device->ops->writeBuffer(device, buffer, 0, bytes.data(), bytes.size()), VESK_SUCCESS);
        return buffer;
    }

    // All stay 0 until makeCommands() has run.
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
};

// The first two bytes are the texel's own coordinates, so a texel that lands in the wrong place is
// told apart from its neighbours.
std::array<uint8_t, 4> sourcePixel(uint32_t x, uint32_t y) { return {uint8_t(x), uint8_t(y), 1, 2}; }
// These bytes differ from sourcePixel() in all four positions, since source coordinates stay below
// 8. A texel the copy should have left alone therefore cannot pass for a copied one.
std::array<uint8_t, 4> destinationPixel(uint32_t, uint32_t) { return {200, 201, 202, 203}; }

// Both textures are filled from upload buffers, a 3 x 2 region goes from one to the other, and the
// whole destination is read back, so texels around the region are checked as well as those inside
// it.
TEST_P(TextureCopy, ARegionCopiedBetweenTexturesReadsBackByteForByte) {
    createDevice();
    makeCommands();
    const VeskHandle source = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage);
    // A different format of the same texel size copies bytes unchanged.
    const VeskHandle destination = texture(VESK_FORMAT_BGRA8_UNORM, kCopyUsage);
    const VeskBufferTextureLayout whole = layout();
    const VeskHandle sourceBytes = upload(whole, &sourcePixel);
    const VeskHandle destinationBytes = upload(whole, &destinationPixel);
    const VeskBufferDesc readbackDesc{whole.totalSize, VESK_MEMORY_KIND_READBACK, 0, VESK_BUFFER_USAGE_COPY_DESTINATION,
                                      0};
    VeskHandle readback = 0;
    ASSERT_EQ(veskCreateBuffer(device, &readbackDesc, &readback), VESK_SUCCESS);

    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    // Leaving the undefined state lets the old contents be dropped, which is fine because the
    // uploads below overwrite all of both textures.
    const VeskTextureBarrier toFill[2] = {
        transition(source, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COPY_DESTINATION),
        transition(destination, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COPY_DESTINATION)};
    // The first stage mask is 0 because no earlier work in this command buffer has to finish
    // before the uploads.
    const VeskBarrierGroup fillGroup{0, VESK_STAGE_TRANSFER, 0, nullptr, 2, toFill, 0, 0};
    const VeskBarrierDesc fill{1, &fillGroup};
    ASSERT_EQ(veskCmdBeginCopyPass(device, commands, &fill), VESK_SUCCESS);
    // Each upload covers the full 8 x 8 level, so no texel is left undefined for the readback to
    // trip over.
    for (const auto& [buffer, target] : {std::pair{sourceBytes, source}, std::pair{destinationBytes, destination}})
        ASSERT_EQ(veskCmdCopyBufferToTexture(device, commands, {buffer, 0, whole.sliceSize, whole.rowPitch},
                                             {target, 0, 0, 0, 1, 0, 0, 0}, {kSize, kSize, 1}),
                  VESK_SUCCESS);
    // The destination keeps its state, but its barrier is still needed: the upload and the region
    // copy both write that texture, and without a dependency between the two writes their order is
    // not guaranteed.
    const VeskTextureBarrier toCopy[2] = {
        transition(source, VESK_TEXTURE_STATE_COPY_DESTINATION, VESK_TEXTURE_STATE_COPY_SOURCE),
        transition(destination, VESK_TEXTURE_STATE_COPY_DESTINATION, VESK_TEXTURE_STATE_COPY_DESTINATION)};
    const VeskBarrierGroup copyGroup{VESK_STAGE_TRANSFER, VESK_STAGE_TRANSFER, 0, nullptr, 2, toCopy, 0, 0};
    const VeskBarrierDesc copy{1, &copyGroup};
    // The barriers are given at the end of this pass, which is why the next one can begin with
    // none.
    ASSERT_EQ(veskCmdEndCopyPass(device, commands, &copy), VESK_SUCCESS);

    ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
    // The region starts at (2, 3) in the source and at (5, 1) in the destination. With an extent
    // of 3 x 2 it takes source columns 2 to 4 and rows 3 to 4, and fills destination columns 5 to
    // 7 and rows 1 to 2, ending exactly on the right edge. Different offsets on each axis expose
    // swapped coordinates or swapped sides.
    const VeskTextureRegion from{source, 0, 0, 0, 1, 2, 3, 0};
    const VeskTextureRegion to{destination, 0, 0, 0, 1, 5, 1, 0};
    const VeskExtent3D copied{3, 2, 1};
    ASSERT_EQ(device->ops->cmdCopyTextureToTexture(device, commands, &from, &to, &copied), VESK_SUCCESS);
    // Just the destination is read back, so the source needs no further barrier.
    const VeskTextureBarrier toRead =
        transition(destination, VESK_TEXTURE_STATE_COPY_DESTINATION, VESK_TEXTURE_STATE_COPY_SOURCE);
    const VeskBarrierGroup readGroup{VESK_STAGE_TRANSFER, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toRead, 0, 0};
    const VeskBarrierDesc read{1, &readGroup};
    ASSERT_EQ(veskCmdEndCopyPass(device, commands, &read), VESK_SUCCESS);
    copyTextureOut(commands, destination, readback, whole, {kSize, kSize, 1});
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    submitAndWait(queue, commands, timeline);

    // The count of texels that differ from the expected picture must be 0.
    EXPECT_EQ(wrongTexels(readback, whole, kSize, kSize,
                          [](uint32_t x, uint32_t y) {
                              // Inside the region the expected texel is found by undoing the move:
                              // destination (5, 1) takes source (2, 3), and (7, 2) takes (4, 4).
                              // Texel (4, 1), just left of the region, must still hold the fill.
                              const bool copied = x >= 5 && x < 8 && y >= 1 && y < 3;
                              return copied ? sourcePixel(x - 3, y + 2) : destinationPixel(x, y);
                          }),
              0);
}

// The cases start from a pair of regions that would fit and break them in one respect each, then
// check that the copy is refused and that the command buffer still ends and runs.
TEST_P(TextureCopy, RegionsThatDoNotFitBothTexturesGiveTwentyFourAndRecordNothing) {
    createDevice();
    makeCommands();
    const VeskHandle source = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage);
    const VeskHandle destination = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage);
    const VeskHandle narrow = texture(1, kCopyUsage);  // R8: one byte a texel
    // These two have one copy usage each, so each is wrong on one side of a copy and right on the
    // other.
    const VeskHandle sourceOnly = texture(VESK_FORMAT_RGBA8_UNORM, VESK_TEXTURE_USAGE_COPY_SOURCE);
    const VeskHandle destinationOnly = texture(VESK_FORMAT_RGBA8_UNORM, VESK_TEXTURE_USAGE_COPY_DESTINATION);
    const VeskHandle depth = texture(91, VESK_TEXTURE_USAGE_COPY_DESTINATION);
    const VeskHandle multisampled = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage, 2);
    // The handle is made and then destroyed, so the case uses one that was valid once, not one
    // that never existed.
    const VeskHandle gone = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage);
    ASSERT_EQ(veskDestroyTexture(device, gone), VESK_SUCCESS);
    const VeskHandle volume = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage, 0, 2);
    // Depth-stencil formats whose depth aspects share a texel size, and 4 x 4 blocks of BC1.
    const VeskHandle depth24 = texture(92, kCopyUsage);
    // The differing pair is refused although the depth parts have equal texel sizes, so comparing
    // sizes alone is not enough for depth-stencil formats.
    const VeskHandle depth32 = texture(93, kCopyUsage);
    const VeskHandle blocks = texture(36, kCopyUsage);
    const VeskHandle otherBlocks = texture(36, kCopyUsage);

    struct Case {
        const char* what;
        VeskTextureRegion from;
        VeskTextureRegion to;
        VeskExtent3D extent;
    };
    // This pair with a 2 x 2 x 1 extent is within both textures. The helpers below take a region
    // by value, so changing it for one case leaves the base untouched for the next.
    const VeskTextureRegion from{source, 0, 0, 0, 1, 0, 0, 0};
    const VeskTextureRegion to{destination, 0, 0, 0, 1, 0, 0, 0};
    const auto at = [](VeskTextureRegion region, VeskHandle handle) {
        region.texture = handle;
        return region;
    };
    const auto moved = [](VeskTextureRegion region, int32_t x, int32_t y) {
        region.x = x;
        region.y = y;
        return region;
    };
    const auto layers = [](VeskTextureRegion region, uint32_t mip, uint32_t base, uint32_t count) {
        region.mipLevel = mip;
        region.baseArrayLayer = base;
        region.arrayLayerCount = count;
        return region;
    };
    // Offsets and extents are chosen to cross a limit narrowly: 7 + 2 is 9 in a texture 8 wide,
    // and a depth of 2 exceeds 1. The copy within one texture uses (0, 0) and (4, 4), so it is
    // refused even though the two areas do not overlap. For block formats an offset of 2 is not a
    // multiple of 4, and a width of 2 ends inside a block while the texture goes on to 8.
    const Case cases[] = {
        {"released source", at(from, gone), to, {2, 2, 1}},
        {"released destination", from, at(to, gone), {2, 2, 1}},
        {"source without copy-source usage", at(from, destinationOnly), to, {2, 2, 1}},
        {"destination without copy-destination usage", from, at(to, sourceOnly), {2, 2, 1}},
        {"texel sizes differ", from, at(to, narrow), {2, 2, 1}},
        {"colour into depth", from, at(to, depth), {2, 2, 1}},
        {"sample counts differ", from, at(to, multisampled), {2, 2, 1}},
        {"past the right edge", moved(from, 7, 0), to, {2, 2, 1}},
        {"past the bottom edge", from, moved(to, 0, 7), {2, 2, 1}},
        {"negative offset", moved(from, -1, 0), to, {2, 2, 1}},
        {"deeper than the texture", from, to, {2, 2, 2}},
        {"empty extent", from, to, {0, 2, 1}},
        {"mip level the texture lacks", layers(from, 1, 0, 1), to, {1, 1, 1}},
        {"layer the texture lacks", from, layers(to, 0, 1, 1), {2, 2, 1}},
        {"no layers", layers(from, 0, 0, 0), layers(to, 0, 0, 0), {2, 2, 1}},
        {"the same level of one texture", from, moved(at(to, source), 4, 4), {2, 2, 1}},
        {"a 2D texture into a 3D one", from, at(to, volume), {2, 2, 1}},
        {"depth-stencil formats that differ", at(from, depth24), at(to, depth32), {2, 2, 1}},
        {"an offset inside a block", moved(at(from, blocks), 2, 0), at(to, otherBlocks), {4, 4, 1}},
        {"an extent ending inside a block away from the edge", at(from, blocks), at(to, otherBlocks), {2, 4, 1}},
    };
    const VeskExtent3D square{2, 2, 1};
    // Recording has to be open here, so that a refusal comes from the regions and not from the
    // state of the command buffer.
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    for (const Case& c : cases)
        EXPECT_EQ(device->ops->cmdCopyTextureToTexture(device, commands, &c.from, &c.to, &c.extent),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;
    // Here both regions and the extent are good, so the command buffer handle is the one thing
    // that can cause the refusal; the next call does the same for a null source region.
    EXPECT_EQ(device->ops->cmdCopyTextureToTexture(device, 0x7F01, &from, &to, &square), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(device->ops->cmdCopyTextureToTexture(device, commands, nullptr, &to, &square), VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    // Nothing was recorded: the empty command buffer runs without a validation message.
    submitAndWait(queue, commands, timeline);
}

// The same bad regions are tried from buffer to texture and from texture to buffer, followed by
// the usage errors that apply to one direction each.
TEST_P(TextureCopy, BufferTextureCopiesOutsideEitherSideGiveTwentyFourAndRecordNothing) {
    createDevice();
    makeCommands();
    const VeskHandle image = texture(VESK_FORMAT_RGBA8_UNORM, kCopyUsage);
    const VeskHandle sourceOnly = texture(VESK_FORMAT_RGBA8_UNORM, VESK_TEXTURE_USAGE_COPY_SOURCE);
    const VeskHandle destinationOnly = texture(VESK_FORMAT_RGBA8_UNORM, VESK_TEXTURE_USAGE_COPY_DESTINATION);
    const VeskBufferTextureLayout whole = layout();
    // Buffers are as large as the whole texture's layout, so in the table a size error comes from
    // the region and not from a small buffer.
    const auto buffer = [&](uint32_t usage) {
        const VeskBufferDesc desc{whole.totalSize, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, usage, 0};
        VeskHandle made = 0;
        EXPECT_EQ(veskCreateBuffer(device, &desc, &made), VESK_SUCCESS);
        return made;
    };
    const VeskHandle bytes = buffer(VESK_BUFFER_USAGE_COPY_SOURCE | VESK_BUFFER_USAGE_COPY_DESTINATION);
    const VeskHandle readOnly = buffer(VESK_BUFFER_USAGE_COPY_SOURCE);
    const VeskHandle writeOnly = buffer(VESK_BUFFER_USAGE_COPY_DESTINATION);

    struct Case {
        const char* what;
        VeskBufferRegion buffer;
        VeskTextureRegion texture;
        VeskExtent3D extent;
    };
    // The base regions describe a full-level copy that fits. Each helper changes a copy of them,
    // so a case states just its own deviation.
    const VeskBufferRegion all{bytes, 0, whole.sliceSize, whole.rowPitch};
    const VeskTextureRegion level{image, 0, 0, 0, 1, 0, 0, 0};
    const VeskExtent3D full{kSize, kSize, 1};
    const auto at = [](VeskBufferRegion region, uint64_t offset) {
        region.offset = offset;
        return region;
    };
    const auto pitched = [](VeskBufferRegion region, uint32_t rowPitch, uint64_t sliceSize) {
        region.rowPitch = rowPitch;
        region.sliceSize = sliceSize;
        return region;
    };
    const auto part = [](VeskTextureRegion region, uint32_t mip, uint32_t layer, uint32_t layers, int32_t x) {
        region.mipLevel = mip;
        region.baseArrayLayer = layer;
        region.arrayLayerCount = layers;
        region.x = x;
        return region;
    };
    // An offset of totalSize - 4 leaves room for a single texel. UINT64_MAX - 3 is a multiple of
    // 4, so it passes a texel-size check and must be caught as a range: adding the region's size
    // to it wraps to a small number. Offset 2 with one texel fits the buffer but is not a multiple
    // of 4. A pitch of 16 holds four texels where a row has eight, and a slice of two rows is too
    // short for eight.
    const Case regions[] = {
        {"past the texture's right edge", all, part(level, 0, 0, 1, 7), {2, 2, 1}},
        {"a negative texture offset", all, part(level, 0, 0, 1, -1), {2, 2, 1}},
        {"a mip level the texture lacks", all, part(level, 1, 0, 1, 0), {1, 1, 1}},
        {"a layer the texture lacks", all, part(level, 0, 1, 1, 0), {2, 2, 1}},
        {"no layers", all, part(level, 0, 0, 0, 0), {2, 2, 1}},
        {"an empty extent", all, level, {0, 2, 1}},
        {"a buffer too short for the region", at(all, whole.totalSize - 4), level, full},
        {"a buffer offset that wraps", at(all, UINT64_MAX - 3), level, full},
        {"a buffer offset off the texel size", at(all, 2), level, {1, 1, 1}},
        {"rows narrower than the region", pitched(all, 16, whole.sliceSize), level, full},
        {"a slice shorter than the region's rows", pitched(all, whole.rowPitch, whole.rowPitch * 2), level, full},
        {"no row pitch", pitched(all, 0, whole.sliceSize), level, full},
    };
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    // Both directions must apply the same limits, so each case runs through both calls with the
    // same regions.
    for (const Case& c : regions) {
        EXPECT_EQ(veskCmdCopyBufferToTexture(device, commands, c.buffer, c.texture, c.extent),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;
        EXPECT_EQ(veskCmdCopyTextureToBuffer(device, commands, c.texture, c.buffer, c.extent),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;
    }
    const auto on = [](VeskBufferRegion region, VeskHandle handle) {
        region.buffer = handle;
        return region;
    };
    const auto of = [](VeskTextureRegion region, VeskHandle handle) {
        region.texture = handle;
        return region;
    };
    // A buffer without copy-source usage is wrong just as a source, so these checks cannot share
    // the loop above. Everything else in each call is the valid full copy, which leaves the usage
    // as the cause.
    EXPECT_EQ(veskCmdCopyBufferToTexture(device, commands, on(all, writeOnly), level, full), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCmdCopyBufferToTexture(device, commands, all, of(level, sourceOnly), full),
              VESK_ERROR_INVALID_HANDLE);
    // The roles are now reversed: the buffer must accept writes and the texture must be readable
    // by a copy.
    EXPECT_EQ(veskCmdCopyTextureToBuffer(device, commands, level, on(all, readOnly), full), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCmdCopyTextureToBuffer(device, commands, of(level, destinationOnly), all, full),
              VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    // Nothing was recorded: the empty command buffer runs without a validation message.
    submitAndWait(queue, commands, timeline);
}

// Each test runs twice, with the parameter false and then true, and validationName supplies the
// name of each variant.
INSTANTIATE_TEST_SUITE_P(Vulkan, TextureCopy, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
