/*
 * Runs the Vesk device and instance calls against a CPU Vulkan device and checks their result
 * codes and outputs. The Lavapipe fixture holds the instance, device and message counter that the
 * tests share, and most tests call createDevice before anything else, while two build the instance
 * themselves. Refused calls are given an output preset to a known value, so a test can see that
 * failure leaves it unwritten. A few tests cast the device to its Vulkan type to compare results
 * with the backend's own numbers or to call Vulkan directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;

TEST_P(Lavapipe, DefaultDeviceIsTheCpuDeviceWithOneMainQueue) {
    createDevice();
    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    // Searching backwards from position 0 can match only at index 0, so this is a prefix test and
    // the rest of the name may vary.
    EXPECT_EQ(std::string(info.name).rfind("llvmpipe", 0), 0u) << info.name;
    EXPECT_EQ(info.api, VESK_API_VULKAN);
    EXPECT_EQ(info.type, VESK_DEVICE_TYPE_CPU);
    EXPECT_EQ(info.queueCount[VESK_DEVICE_ENGINE_TYPE_MAIN], 1u);
    EXPECT_EQ(info.queueCount[VESK_DEVICE_ENGINE_TYPE_COMPUTE], 0u);
    EXPECT_EQ(info.queueCount[VESK_DEVICE_ENGINE_TYPE_COPY], 0u);
    EXPECT_EQ(info.baselineFeature, 1);
    EXPECT_EQ(info.maxImageDimension2D, 16384u);
    EXPECT_GT(info.maxMemoryAllocationSize, 0u);
}

TEST_P(Lavapipe, QueuesOutsideTheEngineTypesQueueCountGiveSeven) {
    createDevice();
    VeskHandle queue = 0;
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
    EXPECT_LT(queue, uint64_t{1} << 32);
    EXPECT_NE(queue & 0xFF, 0u);
    struct Case {
        uint32_t engineType;
        uint32_t index;
    };
    // The first case goes one past the single main queue; the others ask for index 0 of types that
    // have none. 4294967295 is the largest uint32_t, so arithmetic on the type before its range
    // check would wrap.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4294967295u, 0}}) {
        VeskHandle untouched = 99;
        EXPECT_EQ(veskGetDeviceQueue(device, c.engineType, c.index, &untouched), VESK_ERROR_INVALID_QUEUE_INDEX)
            << c.engineType << " " << c.index;
        EXPECT_EQ(untouched, 99u);
    }
}

TEST_P(Lavapipe, InstanceListsItsDevicesAndRefusesAnIndexBeyondThem) {
    const VeskInstanceInfo info = instanceInfo();
    ASSERT_EQ(veskCreateInstance(VESK_API_VULKAN, &info, &instance), VESK_SUCCESS);
    const VeskInstanceOps& ops = *instance->ops;
    uint32_t count = 0;
    // A null list asks only for the count, which then sizes the second call.
    ASSERT_EQ(ops.enumerateDevices(instance, &count, nullptr), VESK_SUCCESS);
    ASSERT_EQ(count, 1u);
    VeskDeviceInfo listed{};
    // A capacity of 0 with a real list is an error, not a silent truncation.
    uint32_t tooFew = 0;
    EXPECT_EQ(ops.enumerateDevices(instance, &tooFew, &listed), VESK_ERROR_BACKEND);
    ASSERT_EQ(ops.enumerateDevices(instance, &count, &listed), VESK_SUCCESS);
    EXPECT_EQ(listed.type, VESK_DEVICE_TYPE_CPU);

    VeskDevice* untouched = nullptr;
    EXPECT_EQ(ops.createDeviceAt(instance, 1, &untouched), VESK_ERROR_INVALID_DEVICE_INDEX);
    EXPECT_EQ(untouched, nullptr);
    ASSERT_EQ(ops.createDeviceAt(instance, 0, &device), VESK_SUCCESS);
}

TEST_P(Lavapipe, SurfaceHandlesThatAreNotLiveGiveTwentyFour) {
    const VeskInstanceInfo info = instanceInfo();
    ASSERT_EQ(veskCreateInstance(VESK_API_VULKAN, &info, &instance), VESK_SUCCESS);
    // The last handle has bit 32 set and its low 32 bits equal 1, so cutting it to 32 bits would
    // turn it into the second case.
    for (VeskHandle surface : {VeskHandle{0}, VeskHandle{0x001}, VeskHandle{0x1'0000'0001}})
        EXPECT_EQ(veskDestroySurface(instance, surface), VESK_ERROR_INVALID_HANDLE) << surface;
}

TEST_P(Lavapipe, OperationsNotBuiltYetAnswerOneWithoutTouchingVulkan) {
    createDevice();
    EXPECT_EQ(device->ops->listSurfaceFormats(device, nullptr), VESK_ERROR_NOT_SUPPORTED);
}

TEST_P(Lavapipe, CopyLayoutsFollowTheDevicesCopyAlignments) {
    createDevice();
    // The cast has no runtime check; it holds because the fixture's device comes from the Vulkan
    // backend.
    const auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    VeskBufferTextureLayout layout{};
    ASSERT_EQ(veskGetBufferTextureLayout(device, 9, 0, {100, 3, 1}, 1, &layout), VESK_SUCCESS);
    // A row is 100 texels of 4 bytes, rounded up to the device's alignment. With an alignment of
    // 256, (400 + 255) / 256 * 256 gives 512, and three rows give 1536.
    const uint64_t pitch =
        (400 + vulkan.copyRowPitchAlignment - 1) / vulkan.copyRowPitchAlignment * vulkan.copyRowPitchAlignment;
    EXPECT_EQ(layout.rowPitch, pitch);
    EXPECT_EQ(layout.rowCount, 3u);
    EXPECT_EQ(layout.sliceSize, 3 * pitch);
    EXPECT_EQ(layout.totalSize, 3 * pitch);
    EXPECT_EQ(layout.offsetAlignment, std::max<uint64_t>(vulkan.copyOffsetAlignment, 4));
    // totalSize is the second member, so it starts as 2 and must still be 2 after both refusals.
    VeskBufferTextureLayout untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(veskGetBufferTextureLayout(device, 0, 0, {4, 4, 1}, 1, &untouched), VESK_ERROR_INVALID_FORMAT);
    EXPECT_EQ(veskGetBufferTextureLayout(device, 94, 0, {4, 4, 1}, 1, &untouched), VESK_ERROR_INVALID_FORMAT);
    EXPECT_EQ(untouched.totalSize, 2u);
}

TEST_P(Lavapipe, MissingRecordsAndOutputsGiveTwentyFourWithoutACrash) {
    VeskInstance* none = nullptr;
    EXPECT_EQ(veskCreateInstance(VESK_API_VULKAN, nullptr, &none), VESK_ERROR_INVALID_HANDLE);
    const VeskInstanceInfo info = instanceInfo();
    EXPECT_EQ(veskCreateInstance(VESK_API_VULKAN, &info, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(none, nullptr);
    // The calls below need a live instance and device, so that the null argument is the only thing
    // wrong with them.
    createDevice();
    VeskHandle handle = 0;
    EXPECT_EQ(veskCreateSurface(instance, nullptr, &handle), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCreateDefaultDevice(instance, 0, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(instance->ops->enumerateDevices(instance, nullptr, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskGetDeviceInfo(device, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskGetDeviceQueue(device, 0, 0, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskGetBufferTextureLayout(device, 9, 0, {1, 1, 1}, 1, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCreateBuffer(device, nullptr, &handle), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCreateTexture(device, nullptr, &handle), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCreateSwapchain(device, nullptr, &handle), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskSubmit(device, 1, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(handle, 0u);
}

TEST_P(Lavapipe, ValidatedRunsCountTheLayersErrors) {
    createDevice();
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    auto info = vesk::vulkan::vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = 0;  // invalid: a buffer has at least one byte
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    // Without the layer the driver may accept the zero size, so a buffer that does get made is
    // destroyed here.
    if (vulkan.vk.vkCreateBuffer(vulkan.device, &info, nullptr, &buffer) == VK_SUCCESS)
        vulkan.vk.vkDestroyBuffer(vulkan.device, buffer, nullptr);
    // The parameter says whether validation is on: with it the bad call must be counted, without
    // it the count must stay 0.
    EXPECT_EQ(messages.errors > 0, GetParam());
    // The error was provoked on purpose, so it must not remain in the count once the test body
    // ends.
    messages.errors = 0;
}

INSTANTIATE_TEST_SUITE_P(Vulkan, Lavapipe, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
