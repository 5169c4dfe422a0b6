// Secrets held in SecretText leave no copy in the memory it lets go. Short texts live inside the
// object itself, which is what makes their bytes observable here after a move or destruction.
#include "cloud/secret_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace korvel::cloud {
namespace {

// Whether any copy is left: emptying a string zeroes only its first byte, so the rest is sought.
bool holds(const unsigned char* bytes, std::size_t size, const char* secret) {
    const std::size_t length = std::strlen(secret);
    return std::search(bytes, bytes + size, secret + 1, secret + length) != bytes + size;
}

TEST(SecretText, ADroppedTextLeavesNoCopyInItsStorage) {
    alignas(SecretText) unsigned char storage[sizeof(SecretText)];
    auto* text = new (storage) SecretText(std::string("pw-7Hq"));
    ASSERT_TRUE(holds(storage, sizeof storage, "pw-7Hq"));
    text->~SecretText();
    EXPECT_FALSE(holds(storage, sizeof storage, "pw-7Hq"));
}

TEST(SecretText, MovesLeaveNoCopyBehind) {
    alignas(SecretText) unsigned char storage[sizeof(SecretText)];
    auto* source = new (storage) SecretText(std::string("tok-3Zx"));
    SecretText moved(std::move(*source));
    EXPECT_EQ(moved.text(), "tok-3Zx");
    EXPECT_FALSE(holds(storage, sizeof storage, "tok-3Zx"));

    SecretText target(std::string("old-9Kd"));
    target = std::move(moved);
    EXPECT_EQ(target.text(), "tok-3Zx");
    source->~SecretText();
}

TEST(SecretText, TheTextItWasBuiltFromIsWiped) {
    std::string original("pw-2Lm");
    SecretText text(std::move(original));
    EXPECT_EQ(text.text(), "pw-2Lm");
    const auto* bytes = reinterpret_cast<const unsigned char*>(original.data());
    EXPECT_FALSE(holds(bytes, original.capacity(), "pw-2Lm"));
}

}  // namespace
}  // namespace korvel::cloud
