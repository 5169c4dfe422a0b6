/*
 * Checks version validation, ordering and the two parsing helpers beneath them, identifiers and
 * splitting, on tables of literal strings. Validation answers with a bool, while comparing throws
 * if either operand is invalid. The order follows Semantic Versioning precedence, but build
 * metadata after a plus sign is refused altogether.
 */
#include "core/version.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace hub {
namespace {

// The longest entry is 6 + 58 = 64 characters and still valid. Hyphens may stand anywhere in a
// prerelease identifier, even alone.
TEST(VersionTest, ValidVersions) {
    const std::vector<std::string> valid = {
        "0.0.0",          "1.2.3",         "10.20.30",
        "1.0.0-alpha",    "1.0.0-alpha.1", "1.0.0-0.3.7",
        "1.0.0-x-y-z.--", "1.0.0-rc.1",    "1.2.3-" + std::string(58, 'a'),
    };
    for (const std::string& text : valid) EXPECT_TRUE(isValidVersion(text)) << text;
}

// The last two entries are well formed but 65 characters long, 6 + 59 and 8 + 57, so only their
// length rules them out.
TEST(VersionTest, InvalidVersions) {
    const std::vector<std::string> invalid = {
        "",
        "1",
        "1.2",
        "1.2.3.4",
        "01.2.3",
        "1.02.3",
        "1.2.03",
        "1.2.3-01",
        "1.2.3-",
        "1.2.3-a..b",
        "1.2.3-a.",
        "1.2.3+build",
        "v1.2.3",
        "1.2.3 ",
        "1.2.3-alpha_1",
        "1.2.3-" + std::string(59, 'a'),
        "1.2.3-1." + std::string(57, '1'),
    };
    for (const std::string& text : invalid) EXPECT_FALSE(isValidVersion(text)) << text;
}

TEST(VersionTest, PrecedenceChain) {
    const std::vector<std::string> chain = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
        "1.0.0-rc.1",  "1.0.0",         "1.0.1",
        "1.1.0",       "2.0.0",         "10.0.0",
    };
    // Compares every ordered pair, 12 by 12. The diagonal demands that no version is less than
    // itself, and the pairs below it that the order never holds both ways.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        for (std::size_t j = 0; j < chain.size(); ++j) {
            EXPECT_EQ(versionLess(chain[i], chain[j]), i < j) << chain[i] << " < " << chain[j];
        }
    }
}

TEST(VersionTest, InvalidOperandThrows) {
    // Puts the invalid version once on the left and once on the right, so checking a single
    // operand would not pass.
    for (auto [a, b] : {std::pair{"1.0", "1.0.0"}, std::pair{"1.0.0", "1.0.0+build"}}) {
        try {
            versionLess(a, b);
            ADD_FAILURE() << a << " " << b;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid Korvel engine version");
        }
    }
}

// The flag widens the check from numbers to letters and hyphens. It does not excuse a leading
// zero: 01 fails both ways, while 0a is no number and passes as alphanumeric.
TEST(VersionTest, Identifiers) {
    struct Case {
        const char* text;
        bool numericOnly;
        bool alphanumeric;
    };
    const Case cases[] = {
        {"0", true, true},   {"10", true, true}, {"01", false, false},  {"", false, false},    {"rc", false, true},
        {"0a", false, true}, {"-", false, true}, {"a_b", false, false}, {"a.b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isVersionIdentifier(c.text, false), c.numericOnly) << c.text;
        EXPECT_EQ(isVersionIdentifier(c.text, true), c.alphanumeric) << c.text;
    }
}

// Numbers compare by value, so 9 comes before 10, and any number comes before a word. Words
// compare by ASCII, which puts B before a, and a prefix comes before the longer word.
TEST(VersionTest, PrereleaseIdentifierOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"9", "10", true},   {"10", "9", false}, {"2", "11", true},         {"999", "a", true},
        {"a", "999", false}, {"B", "a", true},   {"alpha", "alphaa", true}, {"beta", "alpha", false},
        {"rc", "rc", false}, {"1", "1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prereleaseIdentifierLess(c.a, c.b), c.less) << c.a << " " << c.b;
    }
}

TEST(VersionTest, SplitAtFirstDelimiter) {
    struct Case {
        const char* text;
        const char* head;
        const char* rest;
    };
    const Case cases[] = {
        {"1.2.3", "1", "2.3"}, {"123", "123", ""}, {".2", "", "2"}, {"1.", "1", ""}, {"", "", ""},
    };
    for (const Case& c : cases) {
        // splitAt moves this view past the delimiter, so each case needs a fresh one. Without a
        // delimiter the head is the whole text and the rest is empty, the same rest that a
        // trailing delimiter leaves.
        std::string_view text = c.text;
        EXPECT_EQ(splitAt(text, '.'), c.head) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

}  // namespace
}  // namespace hub
