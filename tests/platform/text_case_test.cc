#include "platform/text_case.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <wctype.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace {

using korvel::platform::lowerCase;
using korvel::platform::upperCase;

struct Case {
    std::string text;
    std::string lower;
};

// Simple mappings, one character each, whose UTF-8 form may grow or shrink.
const std::vector<Case> kCases = {
    {"", ""},
    {"Orbit 1.4.0-RC_2 {X}", "orbit 1.4.0-rc_2 {x}"},
    {"\xC3\x89T\xC3\x89 \xC3\x80 \xC3\x98RE \xC3\x9F", "\xC3\xA9t\xC3\xA9 \xC3\xA0 \xC3\xB8re \xC3\x9F"},  // ÉTÉ À ØRE ß
    {"\xCE\xA9\xCE\xA3\xCE\x9B", "\xCF\x89\xCF\x83\xCE\xBB"},                                            // ΩΣΛ
    {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},                                            // МИР
    {"\xC4\xB0I\xC4\xB1", "ii\xC4\xB1"},                        // İIı: the dotted capital I becomes i
    {"\xE2\x84\xAA", "k"},                                      // the Kelvin sign
    {"\xC8\xBA", "\xE2\xB1\xA5"},                               // Ⱥ, whose small letter is longer
    {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                   // Deseret, beyond the BMP
    {"\xE6\x97\xA5\xE6\x9C\xAC 42", "\xE6\x97\xA5\xE6\x9C\xAC 42"},  // no case at all
    {"A\xFF" "B\xC3" "C\xED\xA0\x80" "D", "a\xFF" "b\xC3" "c\xED\xA0\x80" "d"},  // invalid bytes stay
};

TEST(TextCase, LowerCaseMapsEachCharacterAndKeepsInvalidBytes) {
    for (const Case& c : kCases) EXPECT_EQ(lowerCase(c.text), c.lower) << c.text;
    EXPECT_EQ(upperCase(U'\u0131'), U'I');
    EXPECT_EQ(upperCase(U'i'), U'I');
}

class TurkishLocale : public korvel::testing::TempHome {};

// The user's locale plays no role: under a Turkish one, the C library's own mapping of I is
// dotless, but names keep the Unicode default.
TEST_F(TurkishLocale, LeavesTheMappingAsItIs) {
    const std::filesystem::path locales = root / "locales";
    std::filesystem::create_directories(locales);
    const std::string build = "localedef -i tr_TR -f UTF-8 " + (locales / "tr_TR.UTF-8").string() + " 2>/dev/null";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build tr_TR.UTF-8 here";
    ::setenv("LOCPATH", locales.c_str(), 1);
    ::setenv("LC_ALL", "tr_TR.UTF-8", 1);
    ASSERT_NE(::setlocale(LC_ALL, ""), nullptr);
    EXPECT_EQ(::towlower(L'I'), static_cast<wint_t>(L'\u0131'));
    EXPECT_EQ(::towupper(L'i'), static_cast<wint_t>(L'\u0130'));
    for (const Case& c : kCases) EXPECT_EQ(lowerCase(c.text), c.lower) << c.text;
    EXPECT_EQ(upperCase(U'i'), U'I');
    ::setlocale(LC_ALL, "C");
    ::unsetenv("LC_ALL");
    ::unsetenv("LOCPATH");
}

}  // namespace
