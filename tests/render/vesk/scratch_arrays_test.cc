// Scratch arrays for one operation: an array too long for the area's offsets is refused, never
// taken at a wrapped, shorter size.
#include <gtest/gtest.h>

#include "render/vesk/vulkan/scratch.h"

namespace {

struct Barrier {
    char bytes[56];
};

TEST(ScratchArrays, AnArrayWhoseBytesPassThirtyTwoBitsIsRefusedAndTakesNothing) {
    vesk::LinearAllocator area;
    area.init(256);
    vesk::vulkan::ScratchArrays arrays(area);
    // 76,695,845 barriers of 56 bytes are 4,294,967,320 bytes, which 32 bits wrap to 24.
    arrays.take<Barrier>(76'695'845);
    EXPECT_EQ(area.used(), 0u);
    EXPECT_TRUE(arrays.refused());
    // Once refused, the operation takes nothing more.
    arrays.take<Barrier>(1);
    EXPECT_EQ(area.used(), 0u);
}

TEST(ScratchArrays, ArraysThatFitFollowEachOtherOnEightByteBoundaries) {
    vesk::LinearAllocator area;
    area.init(256);
    vesk::vulkan::ScratchArrays arrays(area);
    EXPECT_EQ(arrays.take<uint32_t>(3), 0u);
    EXPECT_EQ(arrays.take<Barrier>(2), 16u);
    EXPECT_EQ(area.used(), 128u);
    EXPECT_FALSE(arrays.refused());
}

}  // namespace
