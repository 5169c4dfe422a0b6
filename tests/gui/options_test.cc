// KorvelHub's command-line options: each accepted form, each refusal with its message, and
// the decimals read as the standard conversion reads them.
#include "gui/options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace hub {
namespace {

// Takes its arguments by value so that the program name can go in front, as in a real argv. The
// pointers refer to the strings in that vector, so it must not change once they are collected.
HubOptions parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "KorvelHub");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

// Turns the outcome into one string, so that a table can compare it. Any exception other than
// invalid_argument passes through and fails the test.
std::string refusal(const std::vector<std::string>& arguments) {
    try {
        parse(arguments);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    // No refusal has this text, so arguments accepted by mistake show up as a mismatch.
    return "<accepted>";
}

TEST(HubOptionsTest, AcceptedFormsSetTheirMembers) {
    const HubOptions none = parse({});
    EXPECT_EQ(none.page, 0);
    EXPECT_EQ(none.width, 1160);
    EXPECT_EQ(none.height, 738);
    EXPECT_EQ(none.frames, 0);
    EXPECT_FALSE(none.hidden || none.list || none.validate);
    EXPECT_TRUE(none.capture.empty());

    // "--size" takes two values, the other options with a value take one, and flags take none, so
    // this line also checks that parsing resumes at the right argument.
    const HubOptions all = parse({"--page", "settings", "--list", "--validate", "--size", "800", "500", "--frames", "7"});
    EXPECT_EQ(all.page, 2);
    EXPECT_TRUE(all.list && all.validate);
    EXPECT_EQ(all.width, 800);
    EXPECT_EQ(all.height, 500);
    EXPECT_EQ(all.frames, 7);

    // A later option wins, "projects" included; flags stay set.
    EXPECT_EQ(parse({"--page", "installs", "--page", "projects"}).page, 0);
    // Values are replaced, not added up: 3 and then 4 gives 4.
    EXPECT_EQ(parse({"--frames", "3", "--frames", "4"}).frames, 4);
    EXPECT_EQ(parse({"--size", "7680", "4320"}).width, 7680);

    // Hidden without a limit draws two frames; a limit of its own stays.
    EXPECT_EQ(parse({"--hidden"}).frames, 2);
    // A limit of 0 counts as no limit even when it is given outright, so "--hidden" still turns it
    // into 2.
    EXPECT_EQ(parse({"--hidden", "--frames", "0"}).frames, 2);
    EXPECT_EQ(parse({"--hidden", "--frames", "5"}).frames, 5);
}

TEST(HubOptionsTest, CaptureIsMadeAbsoluteAgainstTheWorkingFolder) {
    EXPECT_EQ(parse({"--capture", "shot.png"}).capture, std::filesystem::current_path() / "shot.png");
    // A path that is already absolute is kept as it is.
    EXPECT_EQ(parse({"--capture", "/tmp/a.png"}).capture, std::filesystem::path("/tmp/a.png"));
    EXPECT_TRUE(parse({"--capture", ""}).capture.empty());
}

TEST(HubOptionsTest, RefusalsNameTheirRule) {
    // The size cases lie one step outside each bound: 799 and 7681 for the width, 499 and 4321 for
    // the height, while 800 by 500 and 7680 by 4320 are accepted above. Page names must match
    // exactly, including case and trailing spaces.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--help"}, "Expected --project FILE or --open-project-link URI"},
        {{"--hidden", "--project", "x"}, "Expected --project FILE or --open-project-link URI"},
        {{"--list", "--open-project-link", "x"}, "Expected --project FILE or --open-project-link URI"},
        {{"-hidden"}, "Expected --project FILE or --open-project-link URI"},
        {{"--page"}, "Missing value"},
        {{"--size", "900"}, "Missing value"},
        {{"--capture"}, "Missing value"},
        {{"--frames"}, "Missing value"},
        {{"--page", "Settings"}, "Unknown page"},
        {{"--page", "help"}, "Unknown page"},
        {{"--page", "settings "}, "Unknown page"},
        {{"--size", "799", "600"}, "Invalid window size or frame limit"},
        {{"--size", "800", "499"}, "Invalid window size or frame limit"},
        {{"--size", "7681", "600"}, "Invalid window size or frame limit"},
        {{"--size", "900", "4321"}, "Invalid window size or frame limit"},
        {{"--frames", "-1"}, "Invalid window size or frame limit"},
        {{"--frames", "x"}, "invalid stoi argument"},
        {{"--size", "900", ""}, "invalid stoi argument"},
        {{"--frames", "99999999999"}, "stoi argument out of range"},
    };
    // The label is just the first argument, which many cases share; the expected message in the
    // failure output helps to tell them apart.
    for (const auto& c : cases) EXPECT_EQ(refusal(c.arguments), c.message) << c.arguments.front();
}

TEST(ParseDecimalTest, ReadsAsTheStandardConversion) {
    // Leading white space is skipped, one sign is allowed, and reading stops at the first
    // character that is not a digit, so "12abc" gives 12. Leading zeros do not count towards
    // overflow. The smallest value is written as a subtraction because 2147483648 does not fit in
    // a 32-bit int.
    const struct {
        const char* text;
        std::int32_t value;
    } values[] = {{"0", 0},          {"42", 42},         {"  \t\n12", 12},         {"+7", 7},
                  {"-7", -7},        {"12abc", 12},      {"1 2", 1},               {"007", 7},
                  {"2147483647", 2147483647},            {"-2147483648", -2147483647 - 1},
                  {"000000000000000000009", 9}};
    for (const auto& c : values) EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;

    // A refusal needs either no digit where one must come, as in "+-1" with its second sign, or a
    // value one or more past the 32-bit limits.
    const struct {
        const char* text;
        const char* message;
    } refusals[] = {{"", "invalid stoi argument"},
                    {"abc", "invalid stoi argument"},
                    {"-", "invalid stoi argument"},
                    {"+-1", "invalid stoi argument"},
                    {" x1", "invalid stoi argument"},
                    {"2147483648", "stoi argument out of range"},
                    {"-2147483649", "stoi argument out of range"},
                    {"99999999999999999999999999", "stoi argument out of range"}};
    // Values out of range must also arrive as invalid_argument, whereas std::stoi throws
    // out_of_range for them; only the message tells the two kinds apart.
    for (const auto& c : refusals) {
        try {
            parseDecimal(c.text);
            // Reached when nothing was thrown. It records the failure and lets the remaining cases
            // run.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace hub
