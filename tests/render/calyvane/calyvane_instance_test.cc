/*
 * Creates and destroys Calyvane instances directly, without a fixture, and checks the size and
 * alignment rules for their memory, the refusals of null arguments, the unsupported entries of the
 * operations table and the helpers that fill in anchors and transforms. A refused creation must
 * leave the output pointer null, and an instance that was created is destroyed by the test that
 * made it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "render/calyvane/calyvane.h"
#include "tests/render/support/calyvane_fixture.h"

namespace {

using korvel::testing::stubDesc;

// An instance takes 184 bytes per unit of capacity, 216 fixed bytes and the scratch: capacity 4
// with 64 bytes of scratch needs 736 + 216 + 64 = 1016. Capacity is widened first, since
// 0xFFFFFFFF * 184 doesn't fit in 32 bits.
uint64_t requiredBytes(uint32_t capacity, uint64_t scratch) { return uint64_t{capacity} * 184 + 216 + scratch; }

TEST(CalyvaneCreate, RefusesCapacitiesAndBlocksThatDoNotFit) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Case {
        const char* name;
        uint32_t capacity;
        uint64_t scratch;
        uint64_t blockBytes;  // 0: the instance allocates
        CalyvaneResult expected;
    };
    // The overflow row adds up to one more than kMax and would wrap to 0. The row after it adds up
    // to exactly kMax, so it gets through the size check and fails at allocation, with a different
    // result.
    const Case cases[] = {
        {"capacity 0", 0, 64, 0, CALYVANE_CAPACITY},
        {"size overflows", 0xFFFFFFFFu, kMax - 216 - uint64_t{0xFFFFFFFFu} * 184 + 1, 0, CALYVANE_CAPACITY},
        {"largest size that does not overflow fails to allocate", 1, kMax - 216 - 184, 0, CALYVANE_INVALID},
        {"caller block one byte short", 4, 64, requiredBytes(4, 64) - 1, CALYVANE_CAPACITY},
        {"caller block exactly the size", 4, 64, requiredBytes(4, 64), CALYVANE_OK},
        {"own block", 4, 64, 0, CALYVANE_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Words of 64 bits give the block an aligned start, and the extra one keeps block[0] valid
        // when blockBytes is 0. The fill pattern shows whether a refused call wrote there.
        std::vector<uint64_t> block((c.blockBytes + 7) / 8 + 1, 0xABABABABABABABABull);
        CalyvaneDesc desc = stubDesc(c.capacity, c.scratch);
        if (c.blockBytes > 0) {
            desc.memory = block.data();
            desc.memoryBytes = c.blockBytes;
        }
        CalyvaneInstance* instance = nullptr;
        EXPECT_EQ(calyvaneCreate(&desc, &instance), c.expected);
        if (c.expected != CALYVANE_OK) {
            EXPECT_EQ(instance, nullptr);
            // A refused caller block is left as it was.
            EXPECT_EQ(block[0], 0xABABABABABABABABull);
            continue;
        }
        ASSERT_NE(instance, nullptr);
        // The instance itself sits at the start of the caller's block, so it must be destroyed
        // before the block goes out of scope.
        if (c.blockBytes > 0) {
            EXPECT_EQ(static_cast<void*>(instance), block.data());
        }
        EXPECT_EQ(calyvaneDestroy(instance), CALYVANE_OK);
    }
}

TEST(CalyvaneCreate, RefusesNullDescriptionOrOutputAndMisalignedBlocks) {
    CalyvaneDesc desc = stubDesc(2, 64);
    CalyvaneInstance* instance = nullptr;
    EXPECT_EQ(calyvaneCreate(nullptr, &instance), CALYVANE_NULL_POINTER);
    EXPECT_EQ(calyvaneCreate(&desc, nullptr), CALYVANE_NULL_POINTER);
    // 648 bytes are needed and 82 words give 656, so a start shifted by one byte still leaves room
    // and alignment is the one thing wrong.
    std::vector<uint64_t> block(requiredBytes(2, 64) / 8 + 1);
    desc.memory = reinterpret_cast<uint8_t*>(block.data()) + 1;
    desc.memoryBytes = requiredBytes(2, 64);
    EXPECT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_INVALID);
    EXPECT_EQ(instance, nullptr);
}

TEST(CalyvaneCreate, TheHubsInstanceBuildsAFrameInItsOwnBlock) {
    const CalyvaneDesc desc = stubDesc(4096, 2097152);
    CalyvaneInstance* instance = nullptr;
    ASSERT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_OK);
    const CalyvaneFrameDesc frame{{0, 0, 100, 100}, 0};
    EXPECT_EQ(calyvaneBeginFrame(instance, &frame), CALYVANE_OK);
    EXPECT_EQ(instance->ops->itemCount(instance), 0u);
    // The frame is still open here; destroying the instance doesn't need it to be ended.
    EXPECT_EQ(calyvaneDestroy(instance), CALYVANE_OK);
}

TEST(CalyvaneOperations, UnsupportedSlotsReturnUnsupported) {
    const CalyvaneDesc desc = stubDesc(2, 64);
    CalyvaneInstance* instance = nullptr;
    ASSERT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_OK);
    const CalyvaneOps& ops = *instance->ops;
    const CalyvaneUnsupportedFn unsupported[] = {
        ops.slot1,  ops.slot2,  ops.slot4,  ops.slot5,  ops.slot12, ops.slot13, ops.slot14, ops.slot15, ops.slot16,
        ops.slot18, ops.slot19, ops.slot20, ops.slot23, ops.slot27, ops.slot28, ops.slot29, ops.slot30, ops.slot31,
    };
    EXPECT_EQ(std::size(unsupported), 18u);
    for (CalyvaneUnsupportedFn slot : unsupported) EXPECT_EQ(slot(instance), CALYVANE_UNSUPPORTED);
    // None of them opened a frame or changed one.
    CalyvaneFrame frame{};
    EXPECT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_INVALID);
    calyvaneDestroy(instance);
}

// Where other pointers are null too, getting CALYVANE_NULL_INSTANCE shows that the missing
// instance takes precedence over them.
TEST(CalyvaneOperations, EveryEntryPointRefusesANullInstance) {
    CalyvaneFrame frame{};
    CalyvaneHit hit{};
    float measured[2];
    const CalyvaneResult results[] = {
        calyvaneSetPointerState(nullptr, 1, 0, 0, true),
        calyvaneBeginFrame(nullptr, nullptr),
        calyvaneEndFrame(nullptr, &frame),
        calyvanePushRootLayer(nullptr, nullptr, nullptr),
        calyvaneAddText(nullptr, nullptr, nullptr),
        calyvanePopLayer(nullptr),
        calyvanePushGroup(nullptr, nullptr),
        calyvanePopGroup(nullptr),
        calyvaneAddBox(nullptr, nullptr),
        calyvaneAddCustom(nullptr, nullptr),
        calyvaneHitTestRect(nullptr, nullptr, &hit),
        calyvaneHitTestEllipse(nullptr, nullptr, &hit),
        calyvaneDestroy(nullptr),
        calyvaneMeasureText(nullptr, nullptr, measured),
    };
    for (CalyvaneResult result : results) EXPECT_EQ(result, CALYVANE_NULL_INSTANCE);
}

TEST(CalyvaneAnchors, FillAnchorCoversTheParentLessTheInset) {
    CalyvaneAnchor anchor{};
    calyvaneFillAnchor(&anchor, 3.0f);
    EXPECT_EQ(anchor.anchor.x0, 0.0f);
    EXPECT_EQ(anchor.anchor.y1, 1.0f);
    EXPECT_EQ(anchor.offset.x0, 3.0f);
    EXPECT_EQ(anchor.offset.y1, -3.0f);
    // Starting from nines shows that the helper sets these fields itself and doesn't rely on
    // zeroed memory.
    CalyvaneTransform transform{{9, 9}, 9, 9, 9, 9, 9};
    calyvanePointAnchor(&transform);
    EXPECT_EQ(transform.reserved[0], 0.0f);
    EXPECT_EQ(transform.translateX, 0.0f);
    EXPECT_EQ(transform.scaleX, 1.0f);
    EXPECT_EQ(transform.scaleY, 1.0f);
    EXPECT_EQ(transform.rotation, 0.0f);
}

}  // namespace
