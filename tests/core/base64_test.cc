/*
 * Checks strict base64 decoding, where refused input gives an empty optional and empty input gives
 * an empty string.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Base64, DecodesWholeGroupsWithPaddingAtTheEnd) {
    // In "Zg==", Z is 25 and g is 32, so the byte is 25 * 4 + 32 / 16 = 102, or 'f'. The zero
    // bytes need an explicit length, as a literal would end at the first.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"+/+/", "\xfb\xff\xbf"},
        {"AAAA", {"\0\0\0", 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(korvel::decodeBase64Strict(c.text), std::optional<std::string>(c.bytes)) << c.text;
    }
}

TEST(Base64, RefusesWhiteSpaceOtherAlphabetsAndWrongPadding) {
    const std::string refused[] = {
        "Zg",        "Zg=",    "Zm9",   "Z===",   "====",     "Zg==Zg==",
        "Zm=v",      "=Zm9",   "Zm9v=", "Zm9v\n", "Zm9v\r\n", " Zm9v",
        "Zm 9vYg==", "Zm\t9v", "Zm-_",  "Zm9v.",  "Zm9\x80",  std::string("Zm9\0", 4),
        "Zm9vYg=\n",
    };
    for (const std::string& text : refused) EXPECT_EQ(korvel::decodeBase64Strict(text), std::nullopt) << text;
}

}  // namespace
