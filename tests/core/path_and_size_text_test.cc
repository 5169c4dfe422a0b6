/*
 * Checks two text helpers against tables of inputs and exact results: one makes paths absolute and
 * normal, the other turns byte counts into short sizes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/format_size.h"
#include "core/normalize_path.h"

namespace hub {
namespace {

TEST(NormalizePathTest, AbsoluteLexicallyNormalWithoutTrailingSeparator) {
    struct Case {
        const char* path;
        std::string normal;
    };
    // Relative paths resolve against the current folder, so that expected value is built at run
    // time.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The root keeps its slash, and parent steps are resolved as text.
    const Case cases[] = {
        {"/Games/Orbit/", "/Games/Orbit"},       {"/", "/"}, {"/a/../b", "/b"}, {"/a/./b//c", "/a/b/c"},
        {"rel/x/", std::string(cwd) + "/rel/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizePath(c.path), c.normal) << c.path;
    }
    try {
        normalizePath("");
        ADD_FAILURE() << "an empty path was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Choose a directory or file");
    }
}

TEST(FormatSizeTest, UnitsAndRounding) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // The unit is chosen before rounding: 1048575 bytes is just under 1 MiB, so it shows as 1024
    // KiB. One byte shows as 1 KiB, not 0.
    const Case cases[] = {
        {0, "0 KiB"},
        {1, "1 KiB"},
        {1048575, "1024 KiB"},
        {1048576, "1.0 MiB"},
        {1073741823, "1024.0 MiB"},
        {1073741824, "1.0 GiB"},
        {5905580032, "5.5 GiB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatSize(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace hub
