// Buffers on lavapipe: creation per memory kind, mapping, writing, handles that are not live.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeBuffers = Lavapipe;

// Lets one buffer be both the source and the destination of a copy, so a test can use it in either
// direction.
constexpr uint32_t kCopyBoth = VESK_BUFFER_USAGE_COPY_SOURCE | VESK_BUFFER_USAGE_COPY_DESTINATION;

TEST_P(LavapipeBuffers, BuffersOfEveryMemoryKindAreMadeAndTheirHandlesAreLive) {
    createDevice();
    std::vector<VeskHandle> made;
    // Four memory kinds times three allocation modes make 12 buffers, all live at once before the
    // first is destroyed.
    for (uint32_t kind = 0; kind < 4; ++kind) {
        for (uint32_t mode = 0; mode < 3; ++mode) {
            const VeskBufferDesc desc{1040, kind, mode, VESK_BUFFER_USAGE_UNIFORM | kCopyBoth, 0};
            VeskHandle buffer = 0;
            ASSERT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS) << kind << " " << mode;
            // A live handle fits in 32 bits and its low byte is nonzero, which also means 0 can
            // never name a buffer.
            EXPECT_LT(buffer, uint64_t{1} << 32);
            EXPECT_NE(buffer & 0xFF, 0u);
            made.push_back(buffer);
        }
    }
    for (VeskHandle buffer : made) EXPECT_EQ(veskDestroyBuffer(device, buffer), VESK_SUCCESS);
}

TEST_P(LavapipeBuffers, BadDescriptionsAreRefusedBeforeVulkanSeesThem) {
    createDevice();
    struct Case {
        const char* what;
        VeskBufferDesc desc;
    };
    // Each case spoils one field and keeps the rest valid, so only that field can cause the
    // refusal. Kind 4 and mode 3 are the first values past the ranges 0 to 3 and 0 to 2 that the
    // test above creates with.
    const Case cases[] = {
        {"no bytes", {0, 0, 0, VESK_BUFFER_USAGE_STORAGE, 0}},
        {"memory kind 4", {64, 4, 0, VESK_BUFFER_USAGE_STORAGE, 0}},
        {"allocation mode 3", {64, 0, 3, VESK_BUFFER_USAGE_STORAGE, 0}},
        {"unknown usage bit", {64, 0, 0, 256, 0}},
    };
    for (const Case& c : cases) {
        // The 77 shows that a refused creation leaves the caller's handle unwritten.
        VeskHandle buffer = 77;
        EXPECT_EQ(veskCreateBuffer(device, &c.desc, &buffer), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(buffer, 77u) << c.what;
    }
}

TEST_P(LavapipeBuffers, WrittenBytesAreReadThroughAMapAndUnmappingCountsMaps) {
    createDevice();
    const VeskBufferDesc desc{256, VESK_MEMORY_KIND_READBACK, 0, kCopyBoth, 0};
    VeskHandle buffer = 0;
    ASSERT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS);
    const VeskDeviceOps& ops = *device->ops;
    std::vector<uint8_t> bytes(200);
    // Multiplying by 7 modulo 256 gives 200 different bytes, so data copied to a shifted place
    // would not compare equal. Written at offset 56, they end exactly at the buffer's last byte:
    // 56 + 200 = 256.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(ops.writeBuffer(device, buffer, 56, bytes.data(), bytes.size()), VESK_SUCCESS);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(veskMapBuffer(device, buffer, &first), VESK_SUCCESS);
    ASSERT_EQ(veskMapBuffer(device, buffer, &second), VESK_SUCCESS);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(first) + 56, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(veskUnmapBuffer(device, buffer), VESK_SUCCESS);
    // Still mapped once: the bytes stay reachable.
    EXPECT_EQ(static_cast<uint8_t*>(second)[56 + 199], bytes[199]);
    EXPECT_EQ(veskUnmapBuffer(device, buffer), VESK_SUCCESS);
    // The third unmap meets a count already at zero and still succeeds; a live buffer that is not
    // mapped is no error here.
    EXPECT_EQ(veskUnmapBuffer(device, buffer), VESK_SUCCESS);
    // Writes past the end are refused.
    EXPECT_EQ(ops.writeBuffer(device, buffer, 57, bytes.data(), bytes.size()), VESK_ERROR_INVALID_HANDLE);
    // The largest offset plus 2 wraps round to 1, which a bounds check on the plain sum would let
    // through.
    EXPECT_EQ(ops.writeBuffer(device, buffer, ~uint64_t{0}, bytes.data(), 2), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskDestroyBuffer(device, buffer), VESK_SUCCESS);
}

TEST_P(LavapipeBuffers, HandlesThatAreNotLiveGiveTwentyFourInEveryBufferOperation) {
    createDevice();
    const VeskBufferDesc desc{64, VESK_MEMORY_KIND_UPLOAD, 0, VESK_BUFFER_USAGE_VERTEX, 0};
    VeskHandle released = 0;
    ASSERT_EQ(veskCreateBuffer(device, &desc, &released), VESK_SUCCESS);
    ASSERT_EQ(veskDestroyBuffer(device, released), VESK_SUCCESS);
    const VeskDeviceOps& ops = *device->ops;
    const uint8_t byte = 1;
    // Four ways not to be live: destroyed, zero, a value no creation here returned, and the
    // destroyed handle with bit 40 set, which must not be cut down to its low 32 bits.
    for (VeskHandle handle : {released, VeskHandle{0}, VeskHandle{0x7F01}, released | uint64_t{1} << 40}) {
        void* data = nullptr;
        EXPECT_EQ(veskDestroyBuffer(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(veskMapBuffer(device, handle, &data), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(veskUnmapBuffer(device, handle), VESK_ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(ops.writeBuffer(device, handle, 0, &byte, 1), VESK_ERROR_INVALID_HANDLE) << handle;
    }
}

TEST_P(LavapipeBuffers, DestroyingTheDeviceDestroysBuffersStillLiveAndMapped) {
    createDevice();
    for (uint32_t kind = 0; kind < 4; ++kind) {
        const VeskBufferDesc desc{4096, kind, 0, VESK_BUFFER_USAGE_STORAGE, 0};
        VeskHandle buffer = 0;
        ASSERT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS);
        void* data = nullptr;
        // Device-local memory need not be visible to the host, so that buffer is left unmapped.
        // The other three stay mapped when the device goes.
        if (kind != VESK_MEMORY_KIND_DEVICE_LOCAL) {
            ASSERT_EQ(veskMapBuffer(device, buffer, &data), VESK_SUCCESS);
        }
    }
    // The validation layer reports any object left when the device goes.
    EXPECT_EQ(veskDestroyDevice(device), VESK_SUCCESS);
    // The pointer dangles once the device is destroyed; clearing it keeps later code from using
    // it.
    device = nullptr;
}

TEST_P(LavapipeBuffers, ALostDeviceRefusesCreationAndMappingButStillDestroys) {
    createDevice();
    const VeskBufferDesc desc{64, VESK_MEMORY_KIND_UPLOAD, 0, VESK_BUFFER_USAGE_VERTEX, 0};
    VeskHandle buffer = 0;
    ASSERT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS);
    // Sets the flag on the Vulkan device object directly, so the refusals are tested while the
    // underlying device still works.
    static_cast<vesk::vulkan::Device*>(device)->lost = true;
    VeskHandle refused = 5;
    void* data = nullptr;
    EXPECT_EQ(veskCreateBuffer(device, &desc, &refused), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(refused, 5u);
    EXPECT_EQ(veskMapBuffer(device, buffer, &data), VESK_ERROR_DEVICE_LOST);
    // The refused map added nothing to the count, yet unmapping and destroying succeed, so a
    // caller can still clean up after a loss.
    EXPECT_EQ(veskUnmapBuffer(device, buffer), VESK_SUCCESS);
    EXPECT_EQ(veskDestroyBuffer(device, buffer), VESK_SUCCESS);
}

// Bool() runs each test twice, with the parameter false and then true.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeBuffers, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
