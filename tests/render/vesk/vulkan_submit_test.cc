// Recording, submission and timeline waits on lavapipe: a buffer copied on the device and read
// back byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/synchronization.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeSubmit = Lavapipe;

// The largest 64-bit value, passed as a timeout in milliseconds. The WaitTimeouts test below pins
// down that it stays the maximum when converted to nanoseconds instead of overflowing. A wait
// given this value ends only when the semaphore gets there or the call fails, so it is used after
// submissions that have already been accepted.
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

// What one submission needs, made in dependency order: the queue, an allocator for it, a command
// buffer from that allocator, and a timeline semaphore. The constructor uses EXPECT because ASSERT
// returns from the function, which a constructor does not allow. A failed step therefore leaves
// its handle at 0 and the later calls fail too. There is no destructor, so these handles outlive
// the Work object.
class Work {
public:
    explicit Work(VeskDevice* device) : device_(device) {
        EXPECT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        EXPECT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        EXPECT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        // The timeline starts at 0, so 1 is the first value a submission can signal. Vulkan
        // requires each signalled value to be greater than the current one.
        const uint64_t zero = 0;
        EXPECT_EQ(veskCreateSemaphore(device, &zero, &timeline), VESK_SUCCESS);
    }
    VeskResult submitSignalling(uint64_t value) {
        // The fields are positional: no semaphore or swapchain waits, one command buffer, one
        // signal of the timeline to `value`, and no swapchain signals. The descriptor points at
        // members and at the parameter, which all live until the call returns.
        const VeskSubmitDesc submit{0, nullptr, nullptr, 0, nullptr, 1, &commands, 1, &timeline, &value, 0, nullptr};
        return veskSubmit(device_, queue, &submit);
    }
    VeskDevice* device_;
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
};

TEST_P(LavapipeSubmit, ABufferCopiedOnTheDeviceIsReadBackByteForByte) {
    createDevice();
    Work work(device);
    std::vector<uint8_t> bytes(3000);
    // The stored byte is i * 13 + 1 modulo 256, so index 0 gives 1, index 1 gives 14 and index 20
    // gives 261 - 256 = 5. As 13 is odd, the pattern repeats only after 256 bytes, and data that
    // lands at a wrong offset does not compare equal unless it is off by a multiple of 256.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    const VeskBufferDesc sourceDesc{bytes.size(), VESK_MEMORY_KIND_UPLOAD, 0, VESK_BUFFER_USAGE_COPY_SOURCE, 0};
    // 4096 bytes leave room for the second round, which ends at 192 + 3000 = 3192.
    const VeskBufferDesc targetDesc{4096, VESK_MEMORY_KIND_READBACK, 0, VESK_BUFFER_USAGE_COPY_DESTINATION, 0};
    VeskHandle source = 0, target = 0;
    ASSERT_EQ(veskCreateBuffer(device, &sourceDesc, &source), VESK_SUCCESS);
    ASSERT_EQ(veskCreateBuffer(device, &targetDesc, &target), VESK_SUCCESS);
    ASSERT_EQ(device->ops->writeBuffer(device, source, 0, bytes.data(), bytes.size()), VESK_SUCCESS);

    // Both rounds reuse one allocator and one command buffer, which is allowed because each round
    // waits for its own submission before the next reset. The round number doubles as the timeline
    // value, so the signals rise from 1 to 2. It also moves the destination from 96 to 192, where
    // the bytes left by round one are shifted by 96 and differ from the expected ones, so a second
    // copy that did nothing would be noticed.
    for (uint64_t round = 1; round <= 2; ++round) {
        ASSERT_EQ(veskResetCommandAllocator(device, work.allocator), VESK_SUCCESS);
        ASSERT_EQ(veskBeginCommandBuffer(device, work.commands), VESK_SUCCESS);
        // The target returns to the copy-destination state each round, since the host reads it
        // between rounds.
        const VeskBufferBarrier before{target, VESK_BUFFER_STATE_READABLE, VESK_BUFFER_STATE_COPY_DESTINATION};
        const VeskBarrierGroup group{0, VESK_STAGE_TRANSFER, 1, &before, 0, nullptr, 0, 0};
        const VeskBarrierDesc barriers{1, &group};
        ASSERT_EQ(veskCmdBeginCopyPass(device, work.commands, &barriers), VESK_SUCCESS);
        ASSERT_EQ(veskCmdCopyBuffer(device, work.commands, source, 0, target, 96 * round, bytes.size()), VESK_SUCCESS);
        ASSERT_EQ(veskCmdEndCopyPass(device, work.commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(veskEndCommandBuffer(device, work.commands), VESK_SUCCESS);
        ASSERT_EQ(work.submitSignalling(round), VESK_SUCCESS);
        // The host may look at the target only once the device has finished writing it, so this
        // wait has to come before the mapping.
        ASSERT_EQ(veskWaitSemaphore(device, work.timeline, round, kForever), VESK_SUCCESS);

        void* mapped = nullptr;
        ASSERT_EQ(veskMapBuffer(device, target, &mapped), VESK_SUCCESS);
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(mapped) + 96 * round, bytes.data(), bytes.size()), 0) << round;
        ASSERT_EQ(veskUnmapBuffer(device, target), VESK_SUCCESS);
    }
    uint64_t value = 0;
    ASSERT_EQ(device->ops->getSemaphoreValue(device, work.timeline, &value), VESK_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(veskWaitIdle(device), VESK_SUCCESS);
}

TEST_P(LavapipeSubmit, BufferCopiesOutsideEitherBufferOrWithoutTheirUsagesGiveTwentyFourAndRecordNothing) {
    createDevice();
    Work work(device);
    // EXPECT is used because the lambda returns a value; a failed creation yields handle 0.
    const auto buffer = [&](uint64_t size, uint32_t usage) {
        const VeskBufferDesc desc{size, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, usage, 0};
        VeskHandle made = 0;
        EXPECT_EQ(veskCreateBuffer(device, &desc, &made), VESK_SUCCESS);
        return made;
    };
    const VeskHandle source = buffer(256, VESK_BUFFER_USAGE_COPY_SOURCE);
    const VeskHandle target = buffer(128, VESK_BUFFER_USAGE_COPY_DESTINATION);
    const VeskHandle both = buffer(256, VESK_BUFFER_USAGE_COPY_SOURCE | VESK_BUFFER_USAGE_COPY_DESTINATION);
    // This is 2^64 - 64, so adding 64 wraps to exactly 0. A range check written as offset + size
    // <= length would accept it, which is what the three wrapping cases below guard against.
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max() - 63;
    struct Case {
        const char* what;
        VeskHandle from;
        uint64_t fromOffset;
        VeskHandle to;
        uint64_t toOffset;
        uint64_t size;
    };
    // Each case breaks one rule. 200 + 64 = 264 passes the source's 256 bytes, 100 + 64 = 164
    // passes the target's 128, and 129 is one byte too many for the target though the source could
    // supply it. The usage cases have ranges that fit, so only the usage can refuse them. In the
    // last, bytes 0 to 15 and 8 to 23 of the same buffer share 8 to 15.
    const Case cases[] = {
        {"no bytes", source, 0, target, 0, 0},
        {"past the source's end", source, 200, target, 0, 64},
        {"past the destination's end", source, 0, target, 100, 64},
        {"larger than the destination", source, 0, target, 0, 129},
        {"a source offset that wraps", source, kHuge, target, 0, 64},
        {"a destination offset that wraps", source, 0, target, kHuge, 64},
        {"a size that wraps", source, 64, target, 64, kHuge},
        {"a source without copy-source usage", target, 0, both, 0, 16},
        {"a destination without copy-destination usage", both, 0, source, 0, 16},
        {"overlapping ranges of one buffer", both, 0, both, 8, 16},
    };
    // Recording is open before the cases run, so a refusal comes from the copy's arguments and not
    // from the command buffer's state.
    ASSERT_EQ(veskBeginCommandBuffer(device, work.commands), VESK_SUCCESS);
    for (const Case& c : cases)
        EXPECT_EQ(veskCmdCopyBuffer(device, work.commands, c.from, c.fromOffset, c.to, c.toOffset, c.size),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;
    ASSERT_EQ(veskEndCommandBuffer(device, work.commands), VESK_SUCCESS);
    // Nothing was recorded: the empty command buffer runs without a validation message.
    ASSERT_EQ(work.submitSignalling(1), VESK_SUCCESS);
    ASSERT_EQ(veskWaitSemaphore(device, work.timeline, 1, kForever), VESK_SUCCESS);
}

TEST_P(LavapipeSubmit, AWaitBelowTheValueTimesOutWithTwelveUntilTheHostSignals) {
    createDevice();
    Work work(device);
    // The timeline is still at 0. A timeout of 0 polls once, while the next call really waits its
    // 5 milliseconds; both report a timeout.
    EXPECT_EQ(veskWaitSemaphore(device, work.timeline, 1, 0), VESK_TIMEOUT);
    EXPECT_EQ(veskWaitSemaphore(device, work.timeline, 1, 5), VESK_TIMEOUT);
    // The host jumps straight to 3, so the wait for 2 is met although 2 itself was never
    // signalled: a timeline wait asks for at least the value.
    ASSERT_EQ(device->ops->signalSemaphore(device, work.timeline, 3), VESK_SUCCESS);
    EXPECT_EQ(veskWaitSemaphore(device, work.timeline, 2, 0), VESK_SUCCESS);
    EXPECT_EQ(device->ops->waitQueueIdle(device, work.queue), VESK_SUCCESS);
}

TEST_P(LavapipeSubmit, HandlesThatAreNotLiveGiveTwentyFourAndNothingReachesVulkan) {
    createDevice();
    Work work(device);
    const VeskHandle stale = work.commands;
    VeskHandle spare = 0;
    ASSERT_EQ(veskCreateCommandBuffer(device, work.allocator, &spare), VESK_SUCCESS);
    ASSERT_EQ(device->ops->destroyCommandBuffer(device, spare), VESK_SUCCESS);
    // Four ways not to be live: zero, a handle whose object was destroyed, a number that no call
    // here returned, and the live command buffer's handle with bit 33 set. Cutting the last to 32
    // bits would give back the live handle, so the lookup has to consider all 64. The shift binds
    // tighter than the bitwise or.
    const VeskHandle bad[] = {0, spare, 0x7F01, stale | uint64_t{1} << 33};
    for (VeskHandle handle : bad) {
        // The 9 marks the output as untouched: a refused creation must not write to it.
        VeskHandle out = 9;
        EXPECT_EQ(veskCreateCommandAllocator(device, handle, &out), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskCreateCommandBuffer(device, handle, &out), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(out, 9u);
        EXPECT_EQ(veskResetCommandAllocator(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskBeginCommandBuffer(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskEndCommandBuffer(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskCmdBeginCopyPass(device, handle, nullptr), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskCmdEndCopyPass(device, handle, nullptr), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskCmdCopyBuffer(device, handle, 1, 0, 1, 0, 4), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskWaitSemaphore(device, handle, 1, 0), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(device->ops->destroySemaphore(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(device->ops->destroyCommandAllocator(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        // The bad handle is first the command buffer on a live queue, then also the queue itself,
        // so the first submission can only be refused by checking the list's contents.
        const VeskSubmitDesc submit{0, nullptr, nullptr, 0, nullptr, 1, &handle, 0, nullptr, nullptr, 0, nullptr};
        EXPECT_EQ(veskSubmit(device, work.queue, &submit), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskSubmit(device, handle, &submit), VESK_ERROR_INVALID_HANDLE) << handle;
    }
    // A barrier naming a buffer that is not live is refused before anything is recorded.
    ASSERT_EQ(veskBeginCommandBuffer(device, work.commands), VESK_SUCCESS);
    const VeskBufferBarrier barrier{0x7F01, 0, 2};
    const VeskBarrierGroup group{0, VESK_STAGE_TRANSFER, 1, &barrier, 0, nullptr, 0, 0};
    const VeskBarrierDesc barriers{1, &group};
    EXPECT_EQ(veskCmdBeginCopyPass(device, work.commands, &barriers), VESK_ERROR_INVALID_HANDLE);
    // Ending still succeeds, so the refused pass left the recording usable.
    ASSERT_EQ(veskEndCommandBuffer(device, work.commands), VESK_SUCCESS);
}

// Lists whose lengths sum past 32 bits would wrap to short arrays that the live handles then
// overrun: they are refused before any handle is read.
TEST_P(LavapipeSubmit, WaitAndSignalCountsWhoseSumsWrapGiveTwentyFour) {
    createDevice();
    Work work(device);
    // Many live handles, so a wrapped array is overrun far past its end; the last is not live.
    std::vector<VeskHandle> semaphores(100'000, work.timeline);
    semaphores.back() = 0;
    const std::vector<uint64_t> values(semaphores.size(), 1);
    const VeskHandle noSwapchains[2] = {0x7F01, 0x7F02};
    // UINT32_MAX semaphores plus 2 swapchains make 4294967297, which is 1 in 32 bits. The count is
    // far beyond the 100,000 entries really supplied, so the call must refuse it before walking
    // the list.
    const VeskSubmitDesc waits{UINT32_MAX, semaphores.data(), values.data(), 2, noSwapchains, 0, nullptr,
                               0,          nullptr,           nullptr,       0, nullptr};
    EXPECT_EQ(veskSubmit(device, work.queue, &waits), VESK_ERROR_INVALID_HANDLE);
    // The same sum on the signal side, which has its own counts.
    const VeskSubmitDesc signals{0,          nullptr,           nullptr,       0, nullptr,     0, nullptr,
                                 UINT32_MAX, semaphores.data(), values.data(), 2, noSwapchains};
    EXPECT_EQ(veskSubmit(device, work.queue, &signals), VESK_ERROR_INVALID_HANDLE);
    // The timeline is still below 1, so neither refused submission signalled it.
    EXPECT_EQ(veskWaitSemaphore(device, work.timeline, 1, 0), VESK_TIMEOUT);
}

TEST_P(LavapipeSubmit, DestroyingAnAllocatorRetiresItsCommandBuffers) {
    createDevice();
    Work work(device);
    ASSERT_EQ(device->ops->destroyCommandAllocator(device, work.allocator), VESK_SUCCESS);
    // Destroying the allocator ended the life of the command buffer's handle as well, so
    // destroying it separately afterwards is an error rather than a harmless repeat.
    EXPECT_EQ(veskBeginCommandBuffer(device, work.commands), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(device->ops->destroyCommandBuffer(device, work.commands), VESK_ERROR_INVALID_HANDLE);
}

TEST_P(LavapipeSubmit, AfterDeviceLossSubmissionWaitsAndCreationGiveTwentyNine) {
    createDevice();
    Work work(device);
    // Recording begins before the loss, so that the later veskEndCommandBuffer has an open
    // recording to refuse.
    ASSERT_EQ(veskBeginCommandBuffer(device, work.commands), VESK_SUCCESS);
    // Only the flag is set; the Vulkan device underneath still works. The results below therefore
    // come from checks of this flag and not from errors of the driver.
    static_cast<vesk::vulkan::Device*>(device)->lost = true;
    const VeskBufferDesc desc{64, VESK_MEMORY_KIND_UPLOAD, 0, VESK_BUFFER_USAGE_COPY_SOURCE, 0};
    VeskHandle out = 3;
    EXPECT_EQ(veskCreateBuffer(device, &desc, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(veskCreateSemaphore(device, nullptr, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(veskCreateCommandBuffer(device, work.allocator, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(out, 3u);
    EXPECT_EQ(work.submitSignalling(1), VESK_ERROR_DEVICE_LOST);
    // On a working device this poll would time out, as the timeline is at 0. The loss takes
    // precedence.
    EXPECT_EQ(veskWaitSemaphore(device, work.timeline, 1, 0), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(veskEndCommandBuffer(device, work.commands), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(veskResetCommandAllocator(device, work.allocator), VESK_ERROR_DEVICE_LOST);
    // Recording and destruction still run.
    EXPECT_EQ(veskCmdEndCopyPass(device, work.commands, nullptr), VESK_SUCCESS);
    EXPECT_EQ(device->ops->destroySemaphore(device, work.timeline), VESK_SUCCESS);
}

TEST(WaitTimeouts, MillisecondsBecomeNanosecondsAndTooLongWaitsWaitForever) {
    EXPECT_EQ(vesk::vulkan::timeoutNanoseconds(0), 0u);
    EXPECT_EQ(vesk::vulkan::timeoutNanoseconds(1000), 1'000'000'000u);
    // The longest wait whose nanoseconds still fit: 18446744073709 milliseconds. One more would
    // wrap to 448384 nanoseconds, turning a wait of centuries into less than half a millisecond,
    // so from there on the result is the maximum.
    const uint64_t limit = kForever / 1'000'000;
    EXPECT_EQ(vesk::vulkan::timeoutNanoseconds(limit), limit * 1'000'000);
    EXPECT_EQ(vesk::vulkan::timeoutNanoseconds(limit + 1), kForever);
    EXPECT_EQ(vesk::vulkan::timeoutNanoseconds(kForever), kForever);
}

// Runs each TEST_P of this suite with the parameter false and then true, with names from
// validationName. WaitTimeouts is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeSubmit, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
