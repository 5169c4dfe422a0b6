// Zeroing secrets: the whole buffer of a string is cleared, and growing keeps the content.
#include "platform/wipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvel::platform {
namespace {

TEST(Wipe, ClearsEveryByteTheStringOwns) {
    for (const std::size_t size : {3u, 15u, 16u, 4000u}) {
        std::string secret(size, 's');
        secret.reserve(size + 10);
        wipe(secret);
        EXPECT_TRUE(secret.empty());
        // The buffer is kept by clear(), so its bytes can be looked at.
        EXPECT_TRUE(std::all_of(secret.data(), secret.data() + secret.capacity(), [](char c) { return c == 0; }))
            << size;
    }
}

TEST(Wipe, AppendingKeepsTheBytesInOrderAcrossGrowth) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        const std::string piece(static_cast<std::size_t>(i % 17 + 1), static_cast<char>('a' + i % 26));
        appendWiped(text, piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace korvel::platform
