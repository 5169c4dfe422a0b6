// Barrier groups on lavapipe that name arrays they do not carry, or texture ranges the texture
// lacks: refused with 24 before anything is recorded.
#include <gtest/gtest.h>

#include "render/vesk/vesk.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeBarrierGroups = Lavapipe;

// Refused and accepted calls share one command buffer, which is then submitted. A refusal that had
// already recorded a barrier or opened a pass would carry over into the work that follows it.
TEST_P(LavapipeBarrierGroups, GroupsWithoutTheirArraysOrBeyondTheTextureGiveTwentyFourAndRecordNothing) {
    createDevice();
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0, texture = 0, buffer = 0;
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
    ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
    // Two mip levels and three layers.
    const VeskTextureDesc textureDesc{
        1, VESK_FORMAT_RGBA8_UNORM, 8, 8, 1, 2, 3, 0, 0, VESK_TEXTURE_USAGE_COPY_DESTINATION};
    ASSERT_EQ(veskCreateTexture(device, &textureDesc, &texture), VESK_SUCCESS);
    const VeskBufferDesc bufferDesc{64, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, VESK_BUFFER_USAGE_COPY_DESTINATION, 0};
    ASSERT_EQ(veskCreateBuffer(device, &bufferDesc, &buffer), VESK_SUCCESS);

    // Fixes the texture and both states, so the cases differ in their range alone and a refusal
    // can be blamed on nothing else.
    const auto range = [&](uint32_t baseMip, uint32_t mips, uint32_t baseLayer, uint32_t layers) {
        return VeskTextureBarrier{texture,
                                  baseMip,
                                  mips,
                                  baseLayer,
                                  layers,
                                  VESK_TEXTURE_STATE_UNDEFINED,
                                  VESK_TEXTURE_STATE_COPY_DESTINATION};
    };
    struct Case {
        const char* what;
        VeskTextureBarrier barrier;
    };
    // Valid mip levels are 0 and 1, valid layers 0 to 2. A range is refused when its base is too
    // high, when it runs past the end, as with layers 2 + 2 = 4 of 3, or when it is empty. In the
    // last two cases 1 + UINT32_MAX wraps to 0 in 32 bits, so a plain check of base plus count
    // against the limit would let them pass.
    const Case ranges[] = {
        {"a mip level the texture lacks", range(2, 1, 0, 1)},
        {"mip levels past the last", range(1, 2, 0, 1)},
        {"no mip levels", range(0, 0, 0, 1)},
        {"a layer the texture lacks", range(0, 1, 3, 1)},
        {"layers past the last", range(0, 1, 2, 2)},
        {"no layers", range(0, 1, 0, 0)},
        {"a mip count that wraps past the base", range(1, UINT32_MAX, 0, 1)},
        {"a layer count that wraps past the base", range(0, 1, 1, UINT32_MAX)},
    };
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    for (const Case& c : ranges) {
        // The buffer count is 0, so its null array is allowed; the single texture barrier is what
        // gets refused.
        const VeskBarrierGroup group{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &c.barrier, 0, 0};
        const VeskBarrierDesc desc{1, &group};
        EXPECT_EQ(veskCmdBeginCopyPass(device, commands, &desc), VESK_ERROR_INVALID_HANDLE) << c.what;
    }
    const VeskBarrierGroup noBuffers{0, VESK_STAGE_TRANSFER, 1, nullptr, 0, nullptr, 0, 0};
    const VeskBarrierGroup noTextures{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, nullptr, 0, 0};
    // A count of one with a null array at each level: the groups, the buffer barriers and the
    // texture barriers.
    const VeskBarrierDesc missing[] = {{1, nullptr}, {1, &noBuffers}, {1, &noTextures}};
    for (const VeskBarrierDesc& desc : missing)
        EXPECT_EQ(veskCmdBeginCopyPass(device, commands, &desc), VESK_ERROR_INVALID_HANDLE);
    // The whole texture is a range it has.
    const VeskTextureBarrier whole = range(0, 2, 0, 3);
    // The accepted group carries a buffer barrier as well as the texture barrier, so both kinds of
    // array are also seen to work.
    const VeskBufferBarrier written{buffer, VESK_BUFFER_STATE_READABLE, VESK_BUFFER_STATE_COPY_DESTINATION};
    const VeskBarrierGroup wholeGroup{0, VESK_STAGE_TRANSFER, 1, &written, 1, &whole, 0, 0};
    const VeskBarrierDesc wholeDesc{1, &wholeGroup};
    EXPECT_EQ(veskCmdBeginCopyPass(device, commands, &wholeDesc), VESK_SUCCESS);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    // Running the commands shows that the buffer is still usable after all the refusals.
    submitAndWait(queue, commands, timeline);
}

// Runs the test twice, with the parameter false and then true; validationName supplies the name of
// each run.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeBarrierGroups, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
