// The memory allocator over lavapipe's device memory.
#include <gtest/gtest.h>

#include <cstring>

#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeMemory = Lavapipe;

// Sets all memory type bits, so the required flags alone narrow the choice. Coherent memory lets
// the test write through a mapping and read it back with no flush or invalidate between. The
// caller gives the size in bytes and the resource kind.
VeskMemoryRequest hostVisible(uint64_t size, uint32_t kind) {
    VeskMemoryRequest request{};
    request.size = size;
    request.alignment = 256;
    request.memoryTypeBits = ~0u;
    request.requiredFlags = vesk::kMemoryHostVisible | vesk::kMemoryHostCoherent;
    request.kind = kind;
    return request;
}

TEST_P(LavapipeMemory, SubAllocationsShareABlockAndMapToTheirOwnBytes) {
    createDevice();
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    VeskAllocation first{}, second{}, large{};
    ASSERT_EQ(vulkan.memory.allocate(hostVisible(1000, vesk::kResourceLinear), &first), VESK_SUCCESS);
    // The kinds differ on purpose, linear beside optimal, yet both have to land in one block. With
    // alignment 256 the 1000 bytes of the first round up to 1024; Vulkan's buffer-image
    // granularity may push the second further, so its offset is checked as a lower bound.
    ASSERT_EQ(vulkan.memory.allocate(hostVisible(1000, vesk::kResourceOptimal), &second), VESK_SUCCESS);
    ASSERT_EQ(vulkan.memory.allocate(hostVisible(7u << 20, vesk::kResourceLinear), &large), VESK_SUCCESS);
    EXPECT_EQ(first.memory, second.memory);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_GE(second.offset, 1024u);
    EXPECT_EQ(vulkan.memory.blockCount(), 1u);
    EXPECT_EQ(vulkan.memory.memoryObjectCount(), 2u);  // the block and the dedicated 7 MiB

    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(vulkan.memory.map(first, &a), VESK_SUCCESS);
    // Vulkan forbids mapping a memory object that is already mapped, so two live maps of one block
    // have to share one mapping.
    ASSERT_EQ(vulkan.memory.map(second, &b), VESK_SUCCESS);
    std::memset(a, 0x11, 1000);
    std::memset(b, 0x22, 1000);
    // The pointers differ by exactly the second offset because the first sits at offset 0.
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), second.offset);
    EXPECT_EQ(static_cast<uint8_t*>(a)[999], 0x11);
    vulkan.memory.unmap(first);
    vulkan.memory.unmap(second);
    vulkan.memory.free(first);
    vulkan.memory.free(second);
    vulkan.memory.free(large);
    // The dedicated object goes when its allocation is freed, while the emptied block is kept,
    // which leaves one.
    EXPECT_EQ(vulkan.memory.memoryObjectCount(), 1u);
}

TEST_P(LavapipeMemory, MoreThanTheHeapHoldsIsRefusedWithEleven) {
    createDevice();
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    VkPhysicalDeviceMemoryProperties properties{};
    vkGetPhysicalDeviceMemoryProperties(vulkan.physical, &properties);
    // One byte past what heap 0 reports, read from the running device so that the test doesn't
    // depend on a fixed heap size.
    VeskMemoryRequest request = hostVisible(properties.memoryHeaps[0].size + 1, vesk::kResourceLinear);
    VeskAllocation allocation{};
    EXPECT_EQ(vulkan.memory.allocate(request, &allocation), VESK_ERROR_OUT_OF_MEMORY);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeMemory, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
