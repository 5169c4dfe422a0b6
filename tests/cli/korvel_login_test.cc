// korvel cloud login: the password typed privately on a real terminal or piped as one line, and
// the terminal's settings afterwards, against the fake Cloud server.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/cli/korvel_cloud.h"
#include "tests/cli/korvel_console.h"

namespace korvel::testing {
namespace {

// Signs in to a fake Cloud server through korvel cloud login, with the password typed on a
// pseudo-terminal or piped in, and checks the exit code, the text shown and whether a sign-in
// request went out. The server has to run before anything else, since the prompt contains its
// origin. Most terminal cases go through typeAtPrompt; the hang-up and signal tests drive
// KorvelConsole themselves because they act in the middle of the typing.
const std::string kFace = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
// Three bytes but one UTF-16 unit. With kUmlaut's two bytes and kFace's four, erasing a single
// byte instead of a character would leave broken UTF-8 in every case.
const std::string kEuro = "\xE2\x82\xAC";
const std::string kUmlaut = "\xC3\xA4";
const std::string kLogin = "/api/v1/auth/login";

class KorvelLogin : public KorvelCloud {
protected:
    // The server knows "ada" with this password.
    void startWithPassword(const std::string& password) {
        start(Json{{"users", Json::Array{Json{{"login", "ada"},
                                              {"password", password},
                                              {"id", "00000000-0000-4000-8000-00000000ada0"},
                                              {"email", "ada@example.com"}}}}});
    }

    std::string prompt() const { return "Password for " + server->origin() + ": "; }

    // Looks for the login target among the requests instead of expecting none, so other requests
    // do not count.
    bool signInSent() const {
        for (const std::string& target : targets())
            if (target == kLogin) return true;
        return false;
    }

    // korvel cloud login ada on a terminal, the text typed once the prompt shows.
    struct Typed {
        int exitCode;
        // What the terminal received, echo included, so a password that leaked onto the screen
        // would be found here. Standard output goes to a file and is kept in output.
        std::string shown;
        std::string output;
        bool restored;
    };
    // The text must end the prompt by itself, by Return, a cancel key or too much input, because
    // finish() waits without a time limit. A prompt that never appears does not fail here: waitFor
    // gives up after 20 seconds and the comparison of shown fails later.
    Typed typeAtPrompt(const std::string& text) {
        KorvelConsole console(program / "korvel", {"cloud", "login", "ada"}, root / "console.out");
        console.waitFor(prompt());
        console.type(text);
        // Waits for korvel's end first, so that the text and the terminal settings read next are
        // final.
        const int code = console.finish();
        return {code, console.shown(), readText(root / "console.out"), console.settingsRestored()};
    }
};

TEST_F(KorvelLogin, TypedPasswordsAreEditedByWholeCharactersAndNeverShown) {
    const std::string password = "p" + kUmlaut + kFace + "ss";
    startWithPassword(password);
    // Each typing must come out as the same password. In the last one the first two erasures find
    // nothing, the control bytes are dropped (0x04 does not end the input), "s" is typed and
    // erased, then "ss" loses one and gains one, which leaves "ss" after the face.
    const std::vector<std::string> typings = {
        password + "\r",
        "p" + kUmlaut + kFace + kEuro + "\x7F" + "ss\n",                         // Delete over three bytes
        "p" + kUmlaut + kFace + kFace + "\x08" + "ss\r",                         // Backspace over four
        "p" + kUmlaut + kUmlaut + "\x08" + kFace + "sx\x7F" + "s\r",             // over two, and one byte
        "\x7F\x08p\x01" + kUmlaut + "\x04\x1F" + kFace + "s\x7Fss\x7F" + "s\r",  // nothing held; control bytes
    };
    for (const std::string& typing : typings) {
        SCOPED_TRACE(typing);
        const Typed run = typeAtPrompt(typing);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "Signed in to Korvel Cloud.\n");
        EXPECT_EQ(run.shown, prompt() + "\r\n");
        EXPECT_TRUE(run.restored);
    }
}

TEST_F(KorvelLogin, CancelledOrRefusedTypingSendsNothingAndRestoresTheTerminal) {
    startWithPassword("secret");
    struct Case {
        std::string typed;
        std::string message;
    };
    const std::string tooLong = "Password too long";
    const std::string unusable = "Expected a non-empty UTF-8 password up to 4096 bytes";
    // Two limits apply. Typing stops at the 4,097th UTF-16 unit without a Return, which is why the
    // two tooLong cases have none. The byte limit is checked on Return: 4,094 letters and the face
    // are 4,094 + 2 units but 4,094 + 4 bytes.
    const Case cases[] = {
        {"sec\x03", "Sign-in cancelled"},
        {"sec\x1B", "Sign-in cancelled"},
        {"\r", unusable},
        {"\x7F\n", unusable},
        {"sec\xFFret\r", unusable},
        {"secret\xC3\r", unusable},
        {"sec\xED\xA0\x80ret\r", unusable},                 // a UTF-16 surrogate written as UTF-8
        {std::string(4096, 'a') + "b", tooLong},            // 4,097 units
        {std::string(4095, 'a') + kFace, tooLong},          // the pair across the limit: 4,097 units
        {std::string(4094, 'a') + kFace + "\r", unusable},  // 4,096 units but 4,098 bytes
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed.substr(0, 16));
        const Typed run = typeAtPrompt(test.typed);
        // Ctrl+C arrives as the byte 0x03 because the signal keys are off, so korvel exits with 1
        // and not with 128 + SIGINT.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.shown, prompt() + "korvel: " + test.message + "\r\n");
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(run.restored);
    }
    EXPECT_FALSE(signInSent());
}

TEST_F(KorvelLogin, PasswordsUpToTheLimitSignIn) {
    // Both are exactly 4,096 bytes, the second as 4,092 + 4. The Return that follows does not
    // count.
    for (const std::string& password : {std::string(4096, 'a'), std::string(4092, 'b') + kFace}) {
        startWithPassword(password);
        const Typed run = typeAtPrompt(password + "\r");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "Signed in to Korvel Cloud.\n");
        // The server knows one password for ada, so the next round needs a new server.
        server.reset();
    }
}

TEST_F(KorvelLogin, TheEndOfConsoleInputCancels) {
    startWithPassword("secret");
    KorvelConsole console(program / "korvel", {"cloud", "login", "ada"}, root / "console.out");
    EXPECT_NE(console.waitFor(prompt()).find(prompt()), std::string::npos);
    console.type("sec");
    // No Return was typed, so the three letters held so far must not be taken as a password.
    // KorvelConsole does not make this the child's controlling terminal, so the hang-up shows as
    // the end of input and the exit code is 1.
    console.closeMaster();
    EXPECT_EQ(console.finish(), 1);
    EXPECT_EQ(readText(root / "console.out"), "");
    EXPECT_FALSE(signInSent());
}

TEST_F(KorvelLogin, ASignalDuringThePromptRestoresTheTerminalAndEndsKorvelWithIt) {
    startWithPassword("secret");
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        KorvelConsole console(program / "korvel", {"cloud", "login", "ada"}, root / "console.out");
        console.waitFor(prompt());
        console.type("sec");
        // Shows that the settings really were changed, without which the later check that they are
        // restored would prove nothing.
        EXPECT_TRUE(console.typingHidden());
        console.signal(number);
        // For SIGTERM this is 128 + 15 = 143.
        EXPECT_EQ(console.finish(), 128 + number);
        EXPECT_TRUE(console.settingsRestored());
    }
    EXPECT_FALSE(signInSent());
}

TEST_F(KorvelLogin, APipedPasswordIsOneLine) {
    const std::string password = "p" + kUmlaut + kFace + "ss";
    startWithPassword(password);
    struct Case {
        std::string input;
        int exitCode;
        std::string errors;
    };
    const std::string badLine = "korvel: Expected one password line on stdin\n";
    const std::string badText = "korvel: Expected a non-empty UTF-8 password on stdin\n";
    // The line ends at the first line feed, a carriage return before it is dropped and later lines
    // are ignored. Empty input has no line at all, while "\n" has an empty one, hence the two
    // messages. The carriage return counts towards the limit: 4,096 letters and "\r" are 4,097
    // bytes. The string with a zero byte needs its length, 6, or it would end after "pa".
    const Case cases[] = {
        {password + "\r\n", 0, ""},
        {password, 0, ""},
        {password + "\nsecond line\n", 0, ""},
        {"", 1, badLine},
        {"\n", 1, badText},
        {"\r\n", 1, badText},
        {std::string("pa\0ss\n", 6), 1, badText},
        {"pa\xFFss\n", 1, badText},
        {std::string(4097, 'a') + "\n", 1, badLine},
        {std::string(4096, 'a') + "\r\n", 1, badLine},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input.substr(0, 16));
        // The new variable hides the method of the same name, so the call needs this->.
        const KorvelRun run = this->run({"cloud", "login", "ada"}, test.input);
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_EQ(run.errors, test.errors);
        EXPECT_EQ(run.output, test.exitCode == 0 ? "Signed in to Korvel Cloud.\n" : "");
    }
}

TEST_F(KorvelLogin, LoginRefusesTheNullDeviceAndAnEnvironmentToken) {
    startWithPassword("secret");
    // The null device is neither a terminal nor read as an empty pipe, which would give the
    // message about one password line.
    const KorvelRun fromNull = runFrom("/dev/null", {"cloud", "login", "ada"});
    EXPECT_EQ(fromNull.exitCode, 1);
    EXPECT_EQ(fromNull.errors, "korvel: Cannot hide console input\n");
    ::setenv("KORVEL_CLOUD_TOKEN", "env-token.AZaz09", 1);
    // The piped password is the right one, so the variable alone causes the refusal.
    const KorvelRun withToken = run({"cloud", "login", "ada"}, "secret\n");
    EXPECT_EQ(withToken.exitCode, 1);
    EXPECT_EQ(withToken.errors, "korvel: Unset KORVEL_CLOUD_TOKEN before signing in\n");
    EXPECT_FALSE(signInSent());
}

}  // namespace
}  // namespace korvel::testing
