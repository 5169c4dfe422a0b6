// The two dialogs of the sign-in prompt: a name typed in an entry dialog, then a password read
// straight into the caller's buffer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/temp_home.h"

namespace {

using korvel::platform::askHiddenLine;
using korvel::platform::askLine;
using korvel::platform::DialogAnswer;
using korvel::platform::HiddenLine;
using korvel::platform::TypedLine;
using Args = std::vector<std::string>;

// Both dialogs are tested against a fake zenity that each test sets up under this fixture's root,
// so no real dialog has to appear.
class SignInPrompt : public korvel::testing::TempHome {};

// A buffer as the hub's password holds it: 4096 bytes and the NUL.
using Buffer = std::array<char, 4097>;

// Looks at all 4097 bytes, including those after the terminator, so a fragment of a password left
// behind an early NUL is found too.
bool allZero(const Buffer& buffer) {
    return std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '\0'; });
}

TEST_F(SignInPrompt, EntryTextIsShownAsWrittenAndTheAnswerIsOneLine) {
    korvel::testing::FakeZenity zenity(root / "bin");
    struct Case {
        int exitCode;
        std::string output;
        DialogAnswer answer;
        std::string text;
    };
    // Only exit code 0 with exactly one newline-terminated line of valid UTF-8 is Accepted, and an
    // empty line counts as an empty name. Exit code 1 is Declined, and any other code is CannotAsk
    // even when the output is well formed. The case with an embedded NUL passes its length, since
    // a string built from the bare literal would stop after the first letter and test a missing
    // newline instead.
    const std::vector<Case> cases = {
        {0, "ada@example.com\n", DialogAnswer::Accepted, "ada@example.com"},
        {0, "\xC3\xA9mile\n", DialogAnswer::Accepted, "\xC3\xA9mile"},
        {0, "\n", DialogAnswer::Accepted, ""},
        {1, "", DialogAnswer::Declined, ""},
        {0, "ada", DialogAnswer::CannotAsk, ""},
        {0, "ada\nbob\n", DialogAnswer::CannotAsk, ""},
        {0, std::string("a\0b\n", 4), DialogAnswer::CannotAsk, ""},
        {0, "\xFF\n", DialogAnswer::CannotAsk, ""},
        {5, "ada\n", DialogAnswer::CannotAsk, ""},
    };
    for (const Case& c : cases) {
        zenity.answers({{c.exitCode, c.output}});
        const TypedLine line = askLine("Korvel Cloud", "Sign in", 4242);
        EXPECT_EQ(line.answer, c.answer) << c.output;
        EXPECT_EQ(line.text, c.text) << c.output;
    }
    // zenity reads '_' as a mnemonic and '\' as an escape in an entry's text; it takes no markup.
    zenity.answers({{0, "ada\n"}});
    // The C++ literal holds a backslash followed by the letter n, not a newline. Both it and the
    // underscore must arrive doubled, while the angle brackets and the ampersand pass unchanged.
    askLine("Korvel Cloud", "Sign in to http://a_b.test/<x>&y\\n with your name.");
    EXPECT_EQ(zenity.calls().back().arguments,
              (Args{"--entry", "--title=Korvel Cloud", "--text=Sign in to http://a__b.test/<x>&y\\\\n with your name."}));
    // The first recorded call is from the loop above, which passed 4242 and so gains --modal and
    // --attach. The call without a number, checked before this one, has neither.
    EXPECT_EQ(zenity.calls().front().arguments,
              (Args{"--entry", "--title=Korvel Cloud", "--text=Sign in", "--modal", "--attach=4242"}));
}

TEST_F(SignInPrompt, PasswordArrivesInTheBufferWithinItsLimitAndOnlyThere) {
    korvel::testing::FakeZenity zenity(root / "bin");
    // The longest password that fits: 4096 characters leave one byte of the 4097 for the NUL.
    const std::string longest(4096, 'p');
    struct Case {
        int exitCode;
        std::string output;
        DialogAnswer answer;
        std::size_t size;
        bool tooLong;
    };
    // A password of 4097 characters is still Accepted, but with size 0 and tooLong set, which is
    // how a caller tells it from an empty one. No truncated part is handed over. A '|' is an
    // ordinary character here.
    const std::vector<Case> cases = {
        {0, "se|cret\n", DialogAnswer::Accepted, 7, false},
        {0, longest + "\n", DialogAnswer::Accepted, 4096, false},
        {0, longest + "p\n", DialogAnswer::Accepted, 0, true},
        {0, std::string(100000, 'p') + "\n", DialogAnswer::Accepted, 0, true},
        {0, "\n", DialogAnswer::Accepted, 0, false},
        {1, "secret\n", DialogAnswer::Declined, 0, false},
        {0, "secret", DialogAnswer::CannotAsk, 0, false},
        {0, "", DialogAnswer::CannotAsk, 0, false},
        {0, "sec\nret\n", DialogAnswer::CannotAsk, 0, false},
        {0, std::string("sec\0ret\n", 8), DialogAnswer::CannotAsk, 0, false},
        {3, "secret\n", DialogAnswer::CannotAsk, 0, false},
    };
    for (const Case& c : cases) {
        zenity.answers({{c.exitCode, c.output}});
        Buffer buffer;
        // Filling with 'x' first means that every zero found later was written by the call.
        buffer.fill('x');
        const HiddenLine line = askHiddenLine("Korvel Cloud", buffer, 4242);
        // Cuts the failure message to 20 characters, as one case prints 100000.
        const std::string shown = c.output.substr(0, 20);
        EXPECT_EQ(line.answer, c.answer) << shown;
        EXPECT_EQ(line.tooLong, c.tooLong) << shown;
        EXPECT_EQ(line.size, c.size) << shown;
        if (c.size > 0) {
            EXPECT_EQ(std::string(buffer.data(), line.size), c.output.substr(0, c.size)) << shown;
            // For the 4096-character case this is the last element of the buffer.
            EXPECT_EQ(buffer[line.size], '\0');
        } else {
            // Every case of size 0 ends here, including the declined and failed ones whose output
            // did contain a secret.
            EXPECT_TRUE(allZero(buffer)) << shown;
        }
    }
    // The password dialog alone, never the one with a user name, which joins both with '|'.
    for (const korvel::testing::FakeCall& call : zenity.calls()) {
        EXPECT_EQ(call.arguments, (Args{"--password", "--title=Korvel Cloud", "--modal", "--attach=4242"}));
    }
}

TEST_F(SignInPrompt, WithoutADisplayOrZenityNeitherDialogRuns) {
    korvel::testing::FakeZenity zenity(root / "bin");
    // A valid answer is prepared, so a dialog that did start would come back as Accepted and fail
    // the checks below.
    zenity.answers({{0, "secret\n"}});
    ::unsetenv("DISPLAY");
    Buffer buffer;
    buffer.fill('x');
    EXPECT_EQ(askLine("Korvel Cloud", "Sign in").answer, DialogAnswer::CannotAsk);
    EXPECT_EQ(askHiddenLine("Korvel Cloud", buffer).answer, DialogAnswer::CannotAsk);
    // The buffer is cleared even when no dialog could be started.
    EXPECT_TRUE(allZero(buffer));
    ::setenv("DISPLAY", ":77", 1);
    ::setenv("PATH", (root / "empty").c_str(), 1);
    EXPECT_EQ(askLine("Korvel Cloud", "Sign in").answer, DialogAnswer::CannotAsk);
    EXPECT_EQ(askHiddenLine("Korvel Cloud", buffer).answer, DialogAnswer::CannotAsk);
    // Checked after all four requests, so it covers both the unset display and the PATH that
    // points away from the fake program.
    EXPECT_TRUE(zenity.runs().empty());
}

}  // namespace
