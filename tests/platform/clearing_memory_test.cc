// The clearing allocator handed to libcurl: no block it frees or moves still holds its bytes, and
// its blocks keep their content and alignment as the C library's do.
#include "platform/clearing_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tests/support/freed_text_watch.h"

namespace korvel::platform {
namespace {

using testing::FreedTextWatch;

constexpr char kSecretText[] = "Authorization: Bearer freed-block-secret";
// The view leaves out the terminating NUL and is 40 bytes long; clearingStrdup needs the array,
// which has it.
constexpr std::string_view kSecret = kSecretText;

// A block of `size` bytes from clearingMalloc that starts with the secret.
void* secretBlock(std::size_t size) {
    // The size must be at least that of the secret, or the copy runs past the block. No NUL is
    // added, so compare the content with memcmp and not as a string.
    auto* block = static_cast<char*>(clearingMalloc(size));
    std::memcpy(block, kSecret.data(), kSecret.size());
    return block;
}

bool startsWithSecret(const void* block) { return std::memcmp(block, kSecret.data(), kSecret.size()) == 0; }

// A control for the tests below: their count of 0 means something only if the watch does report a
// block that the plain free leaves uncleared.
TEST(ClearingMemory, TheWatchSeesASecretThePlainFreeLeaves) {
    const FreedTextWatch watch(kSecret);
    char* block = static_cast<char*>(std::malloc(kSecret.size()));
    std::memcpy(block, kSecret.data(), kSecret.size());
    std::free(block);
    EXPECT_EQ(watch.blocksHoldingText(), 1);
}

TEST(ClearingMemory, NoFreedOrMovedBlockHoldsItsBytes) {
    struct Case {
        const char* what;
        void (*holdAndRelease)();
    };
    // The realloc cases cover both directions, 40 to 65536 bytes and 4096 to 40. The secret lies
    // at the start of the block, so it must survive in the new one while an old block that was
    // given up must not keep it. The calloc case asks for 4 * 40 = 160 bytes.
    const Case cases[] = {
        {"malloc", [] { clearingFree(secretBlock(kSecret.size())); }},
        {"large malloc", [] { clearingFree(secretBlock(1 << 20)); }},
        {"calloc",
         [] {
             void* block = clearingCalloc(4, kSecret.size());
             std::memcpy(block, kSecret.data(), kSecret.size());
             clearingFree(block);
         }},
        {"strdup",
         [] {
             char* copy = clearingStrdup(kSecretText);
             EXPECT_STREQ(copy, kSecretText);
             clearingFree(copy);
         }},
        {"realloc growing",
         [] {
             void* moved = clearingRealloc(secretBlock(kSecret.size()), 1 << 16);
             EXPECT_TRUE(startsWithSecret(moved));
             clearingFree(moved);
         }},
        {"realloc shrinking",
         [] {
             void* moved = clearingRealloc(secretBlock(4096), kSecret.size());
             EXPECT_TRUE(startsWithSecret(moved));
             clearingFree(moved);
         }},
    };
    for (const Case& test : cases) {
        // Made anew for each case, so that a count belongs to that case alone.
        const FreedTextWatch watch(kSecret);
        test.holdAndRelease();
        EXPECT_EQ(watch.blocksHoldingText(), 0) << test.what;
    }
}

TEST(ClearingMemory, BlocksAreAlignedForAnyTypeAndCallocZeroes) {
    // Size 0 is included on purpose: the C standard lets malloc(0) return null, but here both
    // functions must return a block that can be freed.
    for (const std::size_t size : {0u, 1u, 7u, 24u, 4096u}) {
        // Dirty memory of that size first, so calloc is likely to be handed bytes that are not zero.
        void* dirty = std::malloc(sizeof(std::max_align_t) + size * 3);
        std::memset(dirty, 0xA5, sizeof(std::max_align_t) + size * 3);
        std::free(dirty);
        auto* zeroed = static_cast<unsigned char*>(clearingCalloc(size, 3));
        void* plain = clearingMalloc(size);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(zeroed, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plain) % alignof(std::max_align_t), 0u) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroed) % alignof(std::max_align_t), 0u) << size;
        for (std::size_t i = 0; i < size * 3; ++i) ASSERT_EQ(zeroed[i], 0) << size;
        clearingFree(plain);
        clearingFree(zeroed);
    }
    // The product of count and size does not fit in size_t, so calloc must notice the overflow and
    // not allocate a wrapped size. SIZE_MAX - 4 leaves room for only 4 more bytes; adding more
    // than that for bookkeeping would wrap to a tiny request, so null is expected here as well.
    EXPECT_EQ(clearingCalloc(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(clearingMalloc(SIZE_MAX - 4), nullptr);
    // Null is accepted and ignored, as free does.
    clearingFree(nullptr);
}

}  // namespace
}  // namespace korvel::platform
