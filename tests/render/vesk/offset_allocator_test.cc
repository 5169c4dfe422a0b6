/*
 * Checks an allocator that hands out offsets within a range of numbers and holds no memory itself.
 * Requests are cut from the front of a free range, the remainder stays free, and a freed node
 * merges with free neighbours. Callers keep the returned node, because that and not the offset is
 * what free takes. The second argument of init limits the nodes, which allocated and free ranges
 * both use up, so a request can fail although enough space is left.
 */
#include "render/vesk/offset_allocator.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Sizes below 8 are their own class; above that a class is eight times an exponent plus three
// mantissa bits. For 1000 the top four bits are 1111, which gives 7 * 8 + 7 = 63, the class of
// 960; rounding up gives 64, the class of 1024. For 31, rounding up carries from mantissa 7 into
// the next exponent, from 23 to 24.
TEST(OffsetAllocatorTest, SizeClassesAreFloatsWithAThreeBitMantissa) {
    struct Case {
        uint32_t size;
        uint32_t down;
        uint32_t up;
    };
    const Case cases[] = {
        {0, 0, 0},    {7, 7, 7},    {8, 8, 8},    {15, 15, 15},   {16, 16, 16},   {17, 16, 17},
        {18, 17, 17}, {31, 23, 24}, {32, 24, 24}, {1000, 63, 64}, {1024, 64, 64}, {0xFFFFFFFFu, 239, 240},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OffsetAllocator::classRoundDown(c.size), c.down) << c.size;
        EXPECT_EQ(OffsetAllocator::classRoundUp(c.size), c.up) << c.size;
    }
}

TEST(OffsetAllocatorTest, AllocationsFollowEachOtherFromOffsetZero) {
    OffsetAllocator allocator;
    allocator.init(1000, 16);
    OffsetAllocator::Allocation a, b;
    ASSERT_EQ(allocator.allocate(100, &a), 0);
    ASSERT_EQ(allocator.allocate(200, &b), 0);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(a.node, 0u);
    EXPECT_EQ(b.offset, 100u);
    // One range is left, 1000 - 100 - 200 = 700, so the second request split the remainder of the
    // first.
    EXPECT_EQ(allocator.freeRanges(), (std::vector<uint32_t>{700}));
}

// The second free has to find its free neighbour above it in one order and below it in the other,
// so both directions of merging are met.
TEST(OffsetAllocatorTest, FreeingBothHalvesInEitherOrderLeavesOneRangeOfTheWholeSize) {
    for (bool firstHalfFirst : {true, false}) {
        OffsetAllocator allocator;
        allocator.init(1024, 8);
        OffsetAllocator::Allocation low, high;
        ASSERT_EQ(allocator.allocate(512, &low), 0);
        ASSERT_EQ(allocator.allocate(512, &high), 0);
        EXPECT_TRUE(allocator.freeRanges().empty());
        allocator.free(firstHalfFirst ? low.node : high.node);
        allocator.free(firstHalfFirst ? high.node : low.node);
        EXPECT_EQ(allocator.freeRanges(), (std::vector<uint32_t>{1024})) << firstHalfFirst;
        OffsetAllocator::Allocation whole;
        // Taking the full size again shows that the merged range can be allocated and is not
        // merely listed.
        EXPECT_EQ(allocator.allocate(1024, &whole), 0);
    }
}

TEST(OffsetAllocatorTest, FreeingTheMiddleMergesWithBothFreeNeighbours) {
    OffsetAllocator allocator;
    allocator.init(384, 8);
    OffsetAllocator::Allocation a, b, c;
    ASSERT_EQ(allocator.allocate(128, &a), 0);
    ASSERT_EQ(allocator.allocate(128, &b), 0);
    ASSERT_EQ(allocator.allocate(128, &c), 0);
    allocator.free(a.node);
    allocator.free(c.node);
    // The ranges at 0 and 256 do not touch while the middle one is in use, so they must stay
    // separate.
    EXPECT_EQ(allocator.freeRanges(), (std::vector<uint32_t>{128, 128}));
    allocator.free(b.node);
    EXPECT_EQ(allocator.freeRanges(), (std::vector<uint32_t>{384}));
}

TEST(OffsetAllocatorTest, AlignedPlaceLeavesTheFrontGapFree) {
    OffsetAllocator allocator;
    allocator.init(1000, 16);
    OffsetAllocator::Allocation first, aligned;
    ASSERT_EQ(allocator.allocate(3, &first), 0);
    OffsetAllocator::Place place;
    // Finding a place and taking it are two steps; the node and offset found here are handed to
    // allocateAt. The free range starts at 3, and the next multiple of 16 is 16.
    ASSERT_EQ(allocator.findAlignedPlace(10, 16, &place), 0);
    EXPECT_EQ(place.offset, 16u);
    ASSERT_EQ(allocator.allocateAt(place.node, place.offset, 10, &aligned), 0);
    EXPECT_EQ(aligned.offset, 16u);
    // The gap covers offsets 3 to 15, which is 13; the tail starts at 16 + 10 = 26 and holds 1000
    // - 26 = 974.
    EXPECT_EQ(allocator.freeRanges(), (std::vector<uint32_t>{13, 974}));
    // The gap is used by a request that fits it.
    OffsetAllocator::Allocation small;
    // The tail could hold 13 as well, so offset 3 proves that the gap was chosen.
    ASSERT_EQ(allocator.allocate(13, &small), 0);
    EXPECT_EQ(small.offset, 3u);
}

TEST(OffsetAllocatorTest, RequestsThatFitNoRangeOrNeedMoreNodesGiveEleven) {
    OffsetAllocator allocator;
    allocator.init(1024, 2);
    OffsetAllocator::Allocation a, b;
    EXPECT_EQ(allocator.allocate(1025, &a), 11);
    // This uses both nodes, one for the allocation and one for the free tail of 512.
    ASSERT_EQ(allocator.allocate(512, &a), 0);
    // Its tail would need a third node.
    EXPECT_EQ(allocator.allocate(10, &b), 11);
    // The refused request must leave the free range whole.
    EXPECT_EQ(allocator.freeRanges(), (std::vector<uint32_t>{512}));
    // An exact fit needs no new node.
    EXPECT_EQ(allocator.allocate(512, &b), 0);
    EXPECT_EQ(b.offset, 512u);
}

}  // namespace
}  // namespace vesk
