/*
 * Runs the memory allocator on a fake device whose memory is host arrays, and judges it by the
 * allocations it returns and by what the fake has recorded. A test first calls init() with its
 * block size and page granularity, then usually allocates through take(), which expects success. A
 * node of kNone marks memory of the request's own, any other node a range inside a shared block.
 * After each test the allocator is destroyed and the fake must hold no memory.
 */
#include "render/vesk/memory_allocator.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vesk {
namespace {

// Device memory in host arrays, with a budget per heap and calls counted.
class FakeMemory final : public DeviceMemoryApi {
public:
    // A refused type fails before anything is recorded, so allocatedTypes lists successful
    // allocations only. Ids start at 1, which keeps 0 free to mean no memory.
    int32_t allocateMemory(uint32_t type, uint64_t size, uint64_t* memory) override {
        if (refusedTypes >> type & 1) return 1;
        allocatedTypes.push_back(type);
        const uint64_t id = ++lastId;
        blocks[id] = std::vector<uint8_t>(size);
        usage += size;
        *memory = id;
        return 0;
    }
    // at() throws for an unknown id, so freeing the same memory twice fails the test.
    void freeMemory(uint64_t memory) override {
        usage -= blocks.at(memory).size();
        blocks.erase(memory);
    }
    int32_t mapMemory(uint64_t memory, void** data) override {
        ++maps;
        *data = blocks.at(memory).data();
        return 0;
    }
    void unmapMemory(uint64_t) override { ++unmaps; }
    // The heap index is ignored: every heap reports the same total usage and the same budget.
    void heapBudget(uint32_t, uint64_t* used, uint64_t* available) override {
        *used = usage;
        *available = budget;
    }

    // 2^40 bytes, far above what these tests allocate, so the budget matters only where a test
    // lowers it.
    uint64_t budget = uint64_t{1} << 40;
    uint64_t usage = 0;
    uint32_t refusedTypes = 0;
    uint64_t lastId = 0;
    int maps = 0;
    int unmaps = 0;
    std::vector<uint32_t> allocatedTypes;
    std::map<uint64_t, std::vector<uint8_t>> blocks;
};

// All types get the same flags, so their costs tie and only the order of choice separates them.
MemoryTypes deviceLocalTypes(uint32_t count) {
    MemoryTypes types;
    types.count = count;
    for (uint32_t i = 0; i < count; ++i) types.flags[i] = kMemoryDeviceLocal | kMemoryHostVisible | kMemoryHostCoherent;
    return types;
}

// Allows every memory type and leaves mode 0, the automatic one, with no hints or flag wishes.
VeskMemoryRequest request(uint64_t size, uint32_t kind = kResourceLinear, uint64_t alignment = 1) {
    VeskMemoryRequest r{};
    r.size = size;
    r.alignment = alignment;
    r.memoryTypeBits = ~0u;
    r.kind = kind;
    return r;
}

class MemoryAllocatorTest : public ::testing::Test {
protected:
    // The parameters are ordered by how often tests change them, and maxBlocks comes before nodes
    // here but after it in the allocator's own init(). Swapping the two would still compile.
    void init(uint32_t blockSize, uint64_t granularity, uint32_t maxBlocks = 4, uint32_t nodes = 64,
              MemoryTypes types = deviceLocalTypes(1)) {
        allocator.init(&memory, types, blockSize, nodes, maxBlocks, granularity);
    }
    // Also runs after a test that has already destroyed the allocator, so destroy() has to accept
    // a second call.
    void TearDown() override {
        allocator.destroy();
        EXPECT_TRUE(memory.blocks.empty()) << "device memory left after destroy";
    }
    VeskAllocation take(const VeskMemoryRequest& r) {
        VeskAllocation a{};
        EXPECT_EQ(allocator.allocate(r, &a), 0) << r.size;
        return a;
    }
    FakeMemory memory;
    MemoryAllocator allocator;
};

// Seven tenths of 1000 is 700, so 700 still shares a block and 701 does not. A second block would
// have been allowed, so the unchanged block count shows that size decided. Freeing the own memory
// returns it at once and leaves the block.
TEST_F(MemoryAllocatorTest, AutomaticModeGivesRequestsAboveSevenTenthsOfABlockTheirOwnMemory) {
    init(1000, 1);
    const VeskAllocation shared = take(request(700));
    EXPECT_NE(shared.node, OffsetAllocator::kNone);
    EXPECT_EQ(allocator.blockCount(), 1u);
    const VeskAllocation own = take(request(701));
    EXPECT_EQ(own.node, OffsetAllocator::kNone);
    EXPECT_EQ(own.offset, 0u);
    EXPECT_EQ(allocator.blockCount(), 1u);
    EXPECT_EQ(allocator.memoryObjectCount(), 2u);
    allocator.free(own);
    EXPECT_EQ(memory.blocks.size(), 1u);
}

TEST_F(MemoryAllocatorTest, ModesAndDriverHintsChooseDedicatedMemory) {
    init(1000, 1);
    struct Case {
        uint32_t mode;
        uint64_t size;
        uint8_t prefers;
        uint8_t required;
        bool dedicated;
    };
    // Mode 0 follows either hint, and mode 1 gives own memory without one. Mode 2 ignores a
    // preference but obeys a requirement. It also shares a block at 900, above the automatic
    // limit, while 1001 cannot fit into 1000.
    const Case cases[] = {
        {0, 10, 1, 0, true}, {0, 10, 0, 1, true},   {1, 10, 0, 0, true},   {2, 10, 1, 0, false},
        {2, 10, 0, 1, true}, {2, 900, 0, 0, false}, {2, 1001, 0, 0, true}, {0, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        VeskMemoryRequest r = request(c.size);
        r.mode = c.mode;
        r.prefersDedicated = c.prefers;
        r.requiresDedicated = c.required;
        const VeskAllocation a = take(r);
        EXPECT_EQ(a.node == OffsetAllocator::kNone, c.dedicated) << c.mode << " " << c.size;
        allocator.free(a);
    }
}

// The buffer fills bytes 0 to 9 of page 0, so the texture moves from 10 to the next page at 64,
// and the second buffer can still use 10. A page word holds the number of allocations in its low
// 10 bits and their kind above. When the count drops to zero the kind goes too, which opens the
// page to either kind.
TEST_F(MemoryAllocatorTest, ATextureMovesToTheNextPageWhenThePageHoldsABuffer) {
    init(4096, 64);
    const VeskAllocation buffer = take(request(10, kResourceLinear));
    const VeskAllocation texture = take(request(10, kResourceOptimal));
    const VeskAllocation secondBuffer = take(request(10, kResourceLinear));
    EXPECT_EQ(buffer.offset, 0u);
    EXPECT_EQ(texture.offset, 64u);
    EXPECT_EQ(secondBuffer.offset, 10u);
    EXPECT_EQ(allocator.pageWord(0, 0), 2 | kResourceLinear << 10);
    EXPECT_EQ(allocator.pageWord(0, 1), 1 | kResourceOptimal << 10);
    allocator.free(texture);
    EXPECT_EQ(allocator.pageWord(0, 1), 0);
    allocator.free(buffer);
    EXPECT_EQ(allocator.pageWord(0, 0), 1 | kResourceLinear << 10);
}

// The texture covers bytes 0 to 99, which reach into page 1 (64 to 127). Byte 100 is free but on
// that page, so the buffer starts at 128.
TEST_F(MemoryAllocatorTest, ABufferWhoseLastPageHoldsATextureIsPlacedBeyondIt) {
    init(4096, 64);
    const VeskAllocation texture = take(request(100, kResourceOptimal));
    const VeskAllocation buffer = take(request(10, kResourceLinear));
    EXPECT_EQ(texture.offset, 0u);
    EXPECT_EQ(buffer.offset, 128u);
    // Pages 0 and 1 belong to the texture, page 2 to the buffer.
    EXPECT_EQ(allocator.pageWord(0, 1) >> 10, kResourceOptimal);
    EXPECT_EQ(allocator.pageWord(0, 2) >> 10, kResourceLinear);
}

TEST_F(MemoryAllocatorTest, FreedHalvesOfABlockMergeIntoOneRangeInEitherOrder) {
    // Freeing low first makes the second free merge downwards, and the other order merges upwards.
    // The block itself stays, so its ranges can still be read.
    for (bool lowFirst : {true, false}) {
        init(1024, 1);
        const VeskAllocation low = take(request(512));
        const VeskAllocation high = take(request(512));
        EXPECT_EQ(high.memory, low.memory);
        allocator.free(lowFirst ? low : high);
        allocator.free(lowFirst ? high : low);
        EXPECT_EQ(allocator.blockRanges(0).freeRanges(), (std::vector<uint32_t>{1024})) << lowFirst;
        allocator.destroy();
    }
}

TEST_F(MemoryAllocatorTest, AHeapWithoutBudgetForABlockRefusesTheBlockAndRecordsNone) {
    init(1000, 1);
    // One byte short of a block. The request falls back to 10 bytes of its own, which makes the
    // usage 10. With the budget at 15 another 10 would reach 20, so the next request fails with
    // 11.
    memory.budget = 999;
    // No block, but the request's own memory still fits the budget.
    const VeskAllocation own = take(request(10));
    EXPECT_EQ(own.node, OffsetAllocator::kNone);
    EXPECT_EQ(allocator.blockCount(), 0u);
    memory.budget = 15;
    VeskAllocation none{};
    EXPECT_EQ(allocator.allocate(request(10), &none), 11);
    EXPECT_EQ(memory.blocks.size(), 1u);
}

TEST_F(MemoryAllocatorTest, EqualCostsChooseTheHigherMemoryType) {
    init(1000, 1, 4, 64, deviceLocalTypes(2));
    take(request(10));
    EXPECT_EQ(memory.allocatedTypes, (std::vector<uint32_t>{1}));
}

// Type 0 lacks the required flags and type 3 is protected. The upload avoids cached memory, so
// type 2 beats type 1. The readback prefers cached memory, so type 1 wins.
TEST_F(MemoryAllocatorTest, TypeChoiceWeighsPreferredAndAvoidedFlagsAndSkipsProtectedOnes) {
    MemoryTypes types;
    types.count = 4;
    types.flags[0] = kMemoryDeviceLocal;
    types.flags[1] = kMemoryHostVisible | kMemoryHostCoherent | kMemoryHostCached;
    types.flags[2] = kMemoryHostVisible | kMemoryHostCoherent;
    types.flags[3] = kMemoryHostVisible | kMemoryHostCoherent | kMemoryProtected;
    init(1000, 1, 4, 64, types);
    VeskMemoryRequest upload = request(10);
    upload.requiredFlags = kMemoryHostVisible | kMemoryHostCoherent;
    upload.avoidedFlags = kMemoryDeviceLocal | kMemoryHostCached;
    take(upload);
    VeskMemoryRequest readback = upload;
    readback.avoidedFlags = 0;
    readback.preferredFlags = kMemoryHostCached;
    take(readback);
    EXPECT_EQ(memory.allocatedTypes, (std::vector<uint32_t>{2, 1}));
}

TEST_F(MemoryAllocatorTest, ATypeTheDeviceRefusesIsDroppedAndTheNextTried) {
    init(1000, 1, 4, 64, deviceLocalTypes(2));
    // Type 1 would win the tie, but the device refuses it, so type 0 is used.
    memory.refusedTypes = 1u << 1;
    const VeskAllocation a = take(request(10));
    EXPECT_EQ(memory.allocatedTypes, (std::vector<uint32_t>{0}));
    EXPECT_NE(a.memory, 0u);
    // Now both types refuse. The size of 2000 exceeds a block, so the block made earlier cannot
    // serve the request.
    memory.refusedTypes = 3;
    VeskAllocation none{};
    EXPECT_EQ(allocator.allocate(request(2000), &none), 11);
}

// 600 is below the automatic limit of 700 and would share a block, but only 400 bytes are left and
// no second block is allowed.
TEST_F(MemoryAllocatorTest, WithEveryBlockMadeAFullBlockFallsBackToDedicatedMemory) {
    init(1000, 1, 1);
    take(request(600));
    const VeskAllocation spill = take(request(600));
    EXPECT_EQ(spill.node, OffsetAllocator::kNone);
    EXPECT_EQ(allocator.blockCount(), 1u);
}

TEST_F(MemoryAllocatorTest, APageCountNeverOverflowsIntoTheKindBits) {
    // One page spans the whole block, so each allocation counts on the same page. The raised node
    // limit keeps nodes from running out before the page count does.
    init(65536, 65536, 4, 4096);
    for (int i = 0; i < 1023; ++i) take(request(1));
    EXPECT_EQ(allocator.pageWord(0, 0), 1023 | kResourceLinear << 10);
    // 1023 is the most that 10 bits can hold. One more would carry into the kind, so this
    // allocation goes to a second block and leaves the first word unchanged.
    take(request(1));
    EXPECT_EQ(allocator.pageWord(0, 0), 1023 | kResourceLinear << 10);
    EXPECT_EQ(allocator.blockCount(), 2u);
}

// Both allocations share one block, so the second map reuses the first mapping and differs only by
// its offset of 100. Unmapping one must not take the memory from the other.
TEST_F(MemoryAllocatorTest, MappingMapsTheMemoryOnceAndUnmapsItAtTheLastUnmap) {
    init(1000, 1);
    const VeskAllocation first = take(request(100));
    const VeskAllocation second = take(request(100));
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(allocator.map(first, &a), 0);
    ASSERT_EQ(allocator.map(second, &b), 0);
    EXPECT_EQ(memory.maps, 1);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 100);
    allocator.unmap(first);
    EXPECT_EQ(memory.unmaps, 0);
    allocator.unmap(second);
    EXPECT_EQ(memory.unmaps, 1);
    // A record number that matches no live memory is refused with 24.
    VeskAllocation stale = first;
    stale.record = 0x7701;
    EXPECT_EQ(allocator.map(stale, &a), 24);
}

}  // namespace
}  // namespace vesk
