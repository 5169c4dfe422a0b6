/*
 * Exercises a pool that stores fixed-size records and names them by 32-bit handles, with the slot
 * above bit 8 and a generation in the low 8 bits. The fixture gives each test a pool of 32 slots
 * and destroys it afterwards. Releasing a record retires its handle, and the next insert reuses
 * the slot under a new generation, which the tests follow through reuse, wrap, growth and refused
 * handles. The last test covers the typed pool, whose handles are 64 bits wide.
 */
#include "render/vesk/handle_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

struct Item {
    uint64_t value;
};

class HandlePoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool.init(sizeof(Item), 32); }
    void TearDown() override { pool.destroy(); }
    // The record is a local that ends with this call, so reading it back later works only because
    // the pool keeps a copy.
    uint32_t insert(uint64_t value) {
        const Item item{value};
        return pool.insert(&item);
    }
    // Does not test the lookup for null, so the handle must be live.
    uint64_t valueOf(uint32_t handle) { return static_cast<Item*>(pool.lookup(handle))->value; }
    // Walking the list yields slots, not handles, so records are read with itemAt() instead of
    // lookup().
    std::vector<uint64_t> liveValues() {
        std::vector<uint64_t> values;
        for (uint32_t slot = pool.first(); slot != HandlePool::kNone; slot = pool.next(slot))
            values.push_back(static_cast<Item*>(pool.itemAt(slot))->value);
        return values;
    }
    HandlePool pool;
};

// 0x201 is slot 2 with generation 1: 2 << 8 | 1.
TEST_F(HandlePoolTest, FreshPoolHandsOutTheLowestSlotsFirstWithGenerationOne) {
    EXPECT_EQ(insert(10), 0x001u);
    EXPECT_EQ(insert(11), 0x101u);
    EXPECT_EQ(insert(12), 0x201u);
    EXPECT_EQ(valueOf(0x101), 11u);
}

// The middle record has handle 0x101. After its release the next insert returns 0x102: the same
// slot, one generation on.
TEST_F(HandlePoolTest, ReleasedSlotIsReusedFirstWithTheNextGenerationAndTheOldHandleStopsResolving) {
    insert(1);
    const uint32_t first = insert(2);
    insert(3);
    ASSERT_EQ(pool.release(first), 0);
    const uint32_t second = insert(4);
    EXPECT_EQ(second >> 8, first >> 8);
    EXPECT_EQ(second & 0xFF, 2u);
    EXPECT_EQ(pool.lookup(first), nullptr);
    EXPECT_EQ(valueOf(second), 4u);
}

TEST_F(HandlePoolTest, GenerationWrapsFrom255ToOneSoTheFirstHandleResolvesAgain) {
    uint32_t handle = insert(7);
    const uint32_t first = handle;
    // The generation starts at 1 and reaches 255 after 254 cycles. The 255th skips 0 and returns
    // to 1, so only that last cycle brings the first handle back.
    for (int cycle = 0; cycle < 255; ++cycle) {
        ASSERT_EQ(pool.release(handle), 0);
        handle = insert(7);
        if (cycle < 254) {
            EXPECT_EQ(pool.lookup(first), nullptr) << cycle;
        }
    }
    EXPECT_EQ(handle, first);
    EXPECT_NE(pool.lookup(first), nullptr);
}

TEST_F(HandlePoolTest, InsertBeyondCapacityDoublesItAndKeepsEarlierRecords) {
    std::vector<uint32_t> handles;
    // Fills slots 0 to 31. The next insert finds no free slot, doubles the capacity to 64 and
    // takes slot 32.
    for (uint64_t i = 0; i < 32; ++i) handles.push_back(insert(i));
    const uint32_t grown = insert(32);
    EXPECT_EQ(grown >> 8, 32u);
    EXPECT_EQ(pool.capacity(), 64u);
    for (uint64_t i = 0; i < 32; ++i) EXPECT_EQ(valueOf(handles[i]), i);
    // The new slots come lowest first.
    EXPECT_EQ(insert(33) >> 8, 33u);
}

// Doubling zero would stay zero, so growth needs a minimum of one.
TEST_F(HandlePoolTest, PoolOfCapacityZeroGrowsToOne) {
    HandlePool empty;
    empty.init(sizeof(Item), 0);
    const Item item{5};
    EXPECT_EQ(empty.insert(&item), 0x001u);
    EXPECT_EQ(empty.capacity(), 1u);
}

TEST_F(HandlePoolTest, ReleaseRefusesEveryHandleThatIsNotLive) {
    const uint32_t live = insert(1);
    const uint32_t released = insert(2);
    ASSERT_EQ(pool.release(released), 0);
    struct Case {
        const char* what;
        uint32_t handle;
    };
    // The live handle is 0x001, so the wrong generation is 0x002. Slot 40 lies outside the 32, and
    // slot 7 is in range but unused, although generation 1 is what its first insert would give.
    const Case cases[] = {
        {"already released", released},
        {"none", HandlePool::kNone},
        {"zero", 0},
        {"wrong generation", (live & ~0xFFu) | 2},
        {"slot beyond the capacity", 40u << 8 | 1},
        {"free slot never used", 7u << 8 | 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pool.lookup(c.handle), nullptr) << c.what;
        EXPECT_EQ(pool.release(c.handle), 24) << c.what;
    }
    // The refused releases must not have changed the count or the live record.
    EXPECT_EQ(pool.liveCount(), 1u);
    EXPECT_EQ(valueOf(live), 1u);
}

TEST_F(HandlePoolTest, ReleaseOnAnEmptyPoolIsRefused) { EXPECT_EQ(pool.release(0x001), 24); }

// The order comes from the list, not from slot numbers: value 4 sits in slot 1 but follows value 3
// in slot 2.
TEST_F(HandlePoolTest, LiveListKeepsInsertionOrderAcrossReleases) {
    insert(1);
    const uint32_t middle = insert(2);
    const uint32_t last = insert(3);
    ASSERT_EQ(pool.release(middle), 0);
    EXPECT_EQ(liveValues(), (std::vector<uint64_t>{1, 3}));
    insert(4);  // reuses the middle slot but joins the end of the list
    EXPECT_EQ(liveValues(), (std::vector<uint64_t>{1, 3, 4}));
    ASSERT_EQ(pool.release(last), 0);
    EXPECT_EQ(liveValues(), (std::vector<uint64_t>{1, 4}));
}

// Cutting the handle to 32 bits would turn this one into the live handle, so the high bits must be
// checked first.
TEST(TypedPoolTest, HandlesWithBitsAboveThe32LowOnesDoNotResolve) {
    TypedPool<Item> pool;
    pool.init(4);
    const uint32_t handle = pool.insert({9});
    EXPECT_EQ(pool.lookup(handle)->value, 9u);
    EXPECT_EQ(pool.lookup((uint64_t{1} << 32) | handle), nullptr);
    EXPECT_EQ(pool.release((uint64_t{1} << 32) | handle), 24);
    pool.destroy();
}

}  // namespace
}  // namespace vesk
