/*
 * Checks the helpers that take korvel's command line apart: judging positionals, counting them,
 * and removing flags, options and the leading word from an argument list. The helpers edit the
 * list in place, so the tests compare what is left as well as what is returned. Refusals arrive as
 * hub::Usage exceptions, which usageMessage turns into text for the case tables.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "cli/usage.h"

namespace {

using hub::Arguments;

// Gives accepted calls a text of their own, so that one column can hold either outcome. An
// exception of another type is not caught and fails the test.
std::string usageMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const hub::Usage& error) {
        return error.what();
    }
    return "(accepted)";
}

TEST(ArgumentsTest, PositionalsAreNonEmptyAndNotDoubleHyphened) {
    for (const char* text : {"x", "-", "-x", "-v1", "a--b"}) EXPECT_TRUE(hub::isPositional(text)) << text;
    for (const char* text : {"", "--", "--x"}) EXPECT_FALSE(hub::isPositional(text)) << text;
}

// With \"--json\" and a count of 0 the count is reported, with a count of 1 the form of the
// argument: the count is judged before the content.
TEST(ArgumentsTest, ExpectPositionalsChecksTheCountFirst) {
    const struct {
        Arguments arguments;
        std::size_t n;
        const char* result;
    } cases[] = {
        {{}, 0, "(accepted)"},
        {{"a", "-"}, 2, "(accepted)"},
        {{"a"}, 0, "Missing or unexpected argument"},
        {{"--json"}, 0, "Missing or unexpected argument"},
        {{"--json", "a"}, 1, "Missing or unexpected argument"},
        {{"--json"}, 1, "Expected a positional argument"},
        {{""}, 1, "Expected a positional argument"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usageMessage([&] { hub::expectPositionals(c.arguments, c.n); }), c.result) << c.n;
    }
}

TEST(ArgumentsTest, TakeFlagRemovesOnlyTheFirstExactOccurrence) {
    Arguments arguments{"a", "--JSON", "--json", "b", "--json"};
    EXPECT_TRUE(hub::takeFlag(arguments, "--json"));
    EXPECT_EQ(arguments, (Arguments{"a", "--JSON", "b", "--json"}));
    EXPECT_TRUE(hub::takeFlag(arguments, "--json"));
    EXPECT_FALSE(hub::takeFlag(arguments, "--json"));
    EXPECT_EQ(arguments, (Arguments{"a", "--JSON", "b"}));
}

// A single hyphen may start a value, as in -1, but a double one may not. In the last row the
// second --version has no value either, yet the duplicate is what gets reported.
TEST(ArgumentsTest, TakeOptionTakesOneUsableValue) {
    const struct {
        Arguments arguments;
        const char* result;
        Arguments left;
    } cases[] = {
        {{"p", "--version", "1.0.0", "--wait"}, "1.0.0", {"p", "--wait"}},
        {{"--version", "-1"}, "-1", {}},
        {{"p"}, "", {"p"}},
        {{"p", "--version"}, "Expected a value for --version", {}},
        {{"--version", "--wait"}, "Expected a value for --version", {}},
        {{"--version", ""}, "Expected a value for --version", {}},
        {{"--version", "1", "--version", "2"}, "Duplicate option --version", {}},
        {{"--version", "1", "x", "--version"}, "Duplicate option --version", {}},
    };
    for (const auto& c : cases) {
        Arguments arguments = c.arguments;
        std::string result;
        const std::string refusal = usageMessage([&] { result = hub::takeOption(arguments, "--version"); });
        if (refusal == "(accepted)") {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(arguments, c.left);
        } else {
            EXPECT_EQ(refusal, c.result);
            // A refused call must leave the list as it was; `left` is not consulted for these
            // rows.
            EXPECT_EQ(arguments, c.arguments) << "changed before refusing";
        }
    }
}

TEST(ArgumentsTest, ShiftRemovesTheFirst) {
    Arguments arguments{"connect", "x"};
    hub::shiftArgument(arguments);
    EXPECT_EQ(arguments, (Arguments{"x"}));
}

}  // namespace
