/*
 * Runs the text helpers of core/text.h over small tables of byte strings and compares each result
 * with the exact bytes expected. Converting to and from a path is strict and throws on text that
 * is not UTF-8. The three functions for showing text never refuse in these tables; they write the
 * bytes they will not show as \xHH and differ in which bytes those are. The tests share no state,
 * so each table can grow on its own.
 */
#include "core/text.h"
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korvel {
namespace {

TEST(FromUtf8Test, AcceptsUtf8AndRefusesNulAndBadBytes) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"/home/user/Games/My Project", true},
        {"/t\xC3\xA9st/\xF0\x9F\x98\x80", true},
        {std::string("a\0b", 3), false},
        {"\xC0\x80", false},      // overlong NUL
        {"\xED\xA0\x80", false},  // a UTF-16 surrogate
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        if (c.valid) {
            EXPECT_EQ(fromUtf8(c.text).native(), c.text);
            continue;
        }
        // A call that returns is recorded as a failure and the loop goes on, so one accepted
        // string does not hide the cases after it.
        try {
            fromUtf8(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid UTF-8 path");
        }
    }
}

// The backslash itself is escaped here, which keeps the result unambiguous: a NUL byte becomes
// \x00, while the four typed characters \x00 become \x5Cx00.
TEST(EscapedTextTest, ShowsEveryByteThatIsNoPrintableUtf8AsHex) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"/t\xC3\xA9st/\xF0\x9F\x98\x80", "/t\xC3\xA9st/\xF0\x9F\x98\x80"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\x7F", "tab\\x09here\\x7F"},
        {"latin1-\xE9", "latin1-\\xE9"},
        {"cut\xE2\x82", "cut\\xE2\\x82"},     // a sequence the text ends inside
        {"\xC0\x80", "\\xC0\\x80"},           // overlong NUL
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a UTF-16 surrogate
        {"\\x00", "\\x5Cx00"},                // a backslash, so no text looks like another
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapedText(c.text), c.shown) << c.shown;
    }
}

// Newlines pass, but tab, carriage return, escape and DEL do not. C1 controls are valid UTF-8 and
// still escaped, both bytes of them: C2 80 to C2 9F become hex, while C2 A0 is left alone.
// Backslashes stay, so this form cannot be turned back into the original bytes.
TEST(TerminalTextTest, ShowsControlCharactersAndNonUtf8AsHexAndLeavesOrdinaryTextAlone) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"C:\\Korvel \"x\" 100% /t\xC3\xA9st \xF0\x9F\x98\x80", "C:\\Korvel \"x\" 100% /t\xC3\xA9st \xF0\x9F\x98\x80"},
        {"two\nlines\n", "two\nlines\n"},
        {"\x1B[31mred\x1B]0;title\x07", "\\x1B[31mred\\x1B]0;title\\x07"},
        {std::string("a\0b\tc\rd\x7F", 8), "a\\x00b\\x09c\\x0Dd\\x7F"},
        {"csi\xC2\x9B"
         "2J nbsp\xC2\xA0",
         "csi\\xC2\\x9B"
         "2J nbsp\xC2\xA0"},  // C1 U+009B; U+00A0 is text
        {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
        {"raw\x9B latin1-\xE9 cut\xE2\x82", "raw\\x9B latin1-\\xE9 cut\\xE2\\x82"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminalText(c.text), c.shown) << c.shown;
    }
}

TEST(ToUtf8Test, GivesThePathBytesAndRefusesNonUtf8WithEilseq) {
    EXPECT_EQ(toUtf8(std::filesystem::path("/t\xC3\xA9st")), "/t\xC3\xA9st");
    EXPECT_EQ(pathToUtf8(std::filesystem::path("")), "");
    // Both functions need the same signature, or the braced list has no single type to deduce.
    for (auto convert : {&toUtf8, &pathToUtf8}) {
        try {
            convert(std::filesystem::path("/latin1-\xE9"));
            ADD_FAILURE() << "accepted a Latin-1 path";
        } catch (const std::system_error& error) {
            // Error codes compare equal only if value and category both match, so EILSEQ in the
            // system category would fail here.
            EXPECT_EQ(error.code(), std::error_code(EILSEQ, std::generic_category()));
        }
    }
}

// After a bad byte, reading resumes at the very next one, so the bracket after a lone C3 survives.
TEST(DisplayTextTest, EscapesOnlyBytesOutsideValidSequences) {
    struct Case {
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"bin/caf\xC3\xA9 \xF0\x9F\x98\x80", "bin/caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"caf\xE9.txt", "caf\\xE9.txt"},
        {"\xFF\x80/x", "\\xFF\\x80/x"},
        {"\xC3", "\\xC3"},                                    // a sequence cut short at the end
        {"\xC3(", "\\xC3("},                                  // a lead byte without its continuation
        {"\xC0\x80", "\\xC0\\x80"},                           // overlong NUL
        {"\xED\xA0\x80\xC3\xA9", "\\xED\\xA0\\x80\xC3\xA9"},  // a UTF-16 surrogate, then valid
        {"a\\xE9", "a\\xE9"},                                 // a backslash stays as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayText(std::filesystem::path(c.path)), c.shown) << c.shown;
    }
}

// Code points from U+10000 up take two units, so the last table row gives 1 + 2 + 1 = 4.
TEST(Utf16LengthTest, CountsSurrogatePairsAsTwo) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},          // U+00E9
        {"\xE2\x82\xAC", 1},      // U+20AC
        {"\xEF\xBF\xBF", 1},      // U+FFFF
        {"\xF0\x90\x80\x80", 2},  // U+10000
        {"a\xF0\x9F\x98\x80z", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

}  // namespace
}  // namespace korvel
