// Signing in through the two zenity dialogs and signing out, against the fake Cloud server and
// the test's own keyring.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cloud/cloud_token.h"
#include "tests/gui/account_fixture.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/test_keyring.h"

namespace hub::testing {
namespace {

using korvel::Json;
using korvel::testing::FakeZenity;
using Args = std::vector<std::string>;

// A password holding the '|' that the combined name-and-password dialog would split at.
constexpr const char* kPassword = "se|cret pass";

// The server knows one account and starts without any session for it, so each test begins signed
// out.
class AccountSignIn : public AccountTest {
protected:
    // The base class has to run first because serve reloads its View. The keyring is checked
    // before any test can sign in and store a session.
    void SetUp() override {
        AccountTest::SetUp();
        korvel::testing::requirePrivateKeyring();
        Json users = Json::parse(R"([{"login": "ada", "id": "00000000-0000-4000-8000-00000000ada0",
                                      "email": "ada@example.com", "username": "ada"}])");
        users.asArray()[0].member("password") = kPassword;
        serve(Json{{"users", users}});
    }

    // Asks for the token by the server's origin, as sessions are kept for one server. Empty means
    // signed out.
    std::string sessionToken() const { return korvel::cloud::currentToken(cloud->origin()); }

    // Answers both dialogs rightly, signs in and takes the refresh.
    void signIn(const FakeZenity& zenity) {
        // The answers must be in place first: refreshCloud runs both dialogs before it returns,
        // and only the sign-in that follows is left to the task.
        answerRightly(zenity);
        view->refreshCloud(true);
        finishRefresh();
    }
    // Each answer is an exit status and the text printed. The trailing newline imitates zenity,
    // which ends its output with one; it must not become part of the name or password.
    static void answerRightly(const FakeZenity& zenity) {
        zenity.answers({{0, "ada\n"}, {0, std::string(kPassword) + "\n"}});
    }
};

TEST_F(AccountSignIn, TheNameAndPasswordDialogsSignInAndThePasswordTravelsOnlyThroughThePipe) {
    FakeZenity zenity(root / "bin");
    signIn(zenity);
    EXPECT_EQ(view->profile.email, "ada@example.com");
    EXPECT_EQ(view->profile.displayName, "ada");
    EXPECT_TRUE(view->tokenKnown);
    EXPECT_FALSE(sessionToken().empty());

    const std::vector<korvel::testing::FakeCall> calls = zenity.calls();
    ASSERT_EQ(calls.size(), 2u);
    // The dialogs are attached to the Hub's own window, so its id has to appear in both calls.
    const std::string owner = "--attach=" + std::to_string(window->nativeHandle().window);
    EXPECT_EQ(calls[0].arguments, (Args{"--entry", "--title=Korvel Cloud",
                                        "--text=Sign in to " + cloud->origin() + " with your Korvel email or username.",
                                        "--modal", owner}));
    EXPECT_EQ(calls[1].arguments, (Args{"--password", "--title=Korvel Cloud", "--modal", owner}));
    // Other processes can read a program's arguments, and those of the same user its environment,
    // so the password may be in neither. Searching for a part of it also finds it inside a longer
    // string.
    for (const korvel::testing::FakeCall& call : calls) {
        for (const std::string& argument : call.arguments) EXPECT_EQ(argument.find("se|cret"), std::string::npos);
        for (const auto& [name, value] : call.environment) {
            EXPECT_EQ(value.find("se|cret"), std::string::npos) << name;
        }
    }
}

// Exit status 1 is a cancel. It is no error, so refreshCloud returns quietly, and cancelling the
// name dialog means that the password is never asked for: one run instead of two.
TEST_F(AccountSignIn, CancellingEitherDialogStartsNoRefresh) {
    struct Case {
        std::vector<FakeZenity::Answer> answers;
        std::size_t runs;
    };
    const std::vector<Case> cases = {
        {{{1, ""}}, 1},
        {{{0, "ada\n"}, {1, ""}}, 2},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A fake of its own for each case: its answers count the runs it has seen.
        FakeZenity zenity(root / ("bin" + std::to_string(i)));
        zenity.answers(cases[i].answers);
        view->refreshCloud(true);
        EXPECT_FALSE(view->accountTask.valid());
        EXPECT_EQ(zenity.runs().size(), cases[i].runs);
    }
    EXPECT_TRUE(view->profile.email.empty());
    EXPECT_EQ(requestsTo("POST", "/api/v1/auth/login"), 0u);
}

// A wrong password is found out only by the server, so refreshCloud does not throw and the 401
// arrives with the task's result. refreshFailed stays false because there is no account to show as
// offline.
TEST_F(AccountSignIn, AWrongPasswordIsShownAndLeavesTheHubSignedOut) {
    FakeZenity zenity(root / "bin");
    zenity.answers({{0, "ada\n"}, {0, "wrong\n"}});
    view->refreshCloud(true);
    finishRefresh();
    EXPECT_TRUE(view->profile.email.empty());
    EXPECT_FALSE(view->tokenKnown);
    EXPECT_FALSE(view->refreshFailed);
    EXPECT_TRUE(view->statusError);
    EXPECT_EQ(view->status, "Korvel Cloud HTTP 401: Sign-in failed");
    EXPECT_TRUE(sessionToken().empty());
}

// These failures are thrown by refreshCloud itself, before a task exists. Exit status 5 is neither
// an answer nor a cancel, so it is reported, whichever dialog it comes from.
TEST_F(AccountSignIn, AnswersThatCannotSignInAreRefusedBeforeAnythingIsSent) {
    struct Case {
        std::vector<FakeZenity::Answer> answers;
        std::string message;
    };
    const std::string cannotShow = "Cannot show the sign-in dialog. Use korvel cloud login EMAIL.";
    const std::string badPassword = "Expected a non-empty UTF-8 password up to 4096 bytes";
    // The password limit counts bytes without the newline: 4097 is one too many, and a lone
    // newline is an empty password.
    const std::vector<Case> cases = {
        {{{5, ""}}, cannotShow},
        {{{0, "ada\n"}, {5, ""}}, cannotShow},
        {{{0, "\n"}}, "Enter your Korvel email or username and password"},
        {{{0, "ada\n"}, {0, "\n"}}, badPassword},
        {{{0, "ada\n"}, {0, "\xFF\xFE\n"}}, badPassword},
        {{{0, "ada\n"}, {0, std::string(4097, 'p') + "\n"}}, badPassword},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        FakeZenity zenity(root / ("bin" + std::to_string(i)));
        zenity.answers(c.answers);
        try {
            view->refreshCloud(true);
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_FALSE(view->accountTask.valid());
    }
    EXPECT_EQ(requestsTo("POST", "/api/v1/auth/login"), 0u);
}

TEST_F(AccountSignIn, WithoutADisplayOrZenityTheUserIsToldToSignInFromTheConsole) {
    FakeZenity zenity(root / "bin");
    zenity.answers({{0, "ada\n"}});
    // The first pass has no display. The second has one, but its PATH names a directory without
    // zenity. Both must end in the same advice.
    for (const bool display : {false, true}) {
        if (display) {
            ::setenv("DISPLAY", ":77", 1);
            ::setenv("PATH", (root / "empty").c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        try {
            view->refreshCloud(true);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot show the sign-in dialog. Use korvel cloud login EMAIL.");
        }
    }
    // The fake had an answer ready, so no run at all shows that a missing display is noticed
    // before a dialog is started.
    EXPECT_TRUE(zenity.runs().empty());
}

TEST_F(AccountSignIn, SigningOutForgetsTheAccountAndTheStoredSession) {
    FakeZenity zenity(root / "bin");
    signIn(zenity);
    ASSERT_EQ(view->profile.email, "ada@example.com");

    // The View forgets the account at once, while the rest of the sign-out runs as a work task.
    // Its outcome reaches the status line only when pollWork takes it.
    view->signOut();
    EXPECT_TRUE(view->profile.email.empty());
    EXPECT_FALSE(view->tokenKnown);
    EXPECT_EQ(view->busyLabel, "Signing out");
    view->workTask.wait();
    view->pollWork();
    EXPECT_EQ(view->status, "Signed out of Korvel Cloud.");
    EXPECT_FALSE(view->statusError);
    EXPECT_TRUE(sessionToken().empty());
    // The session is ended on the server as well as removed from the keyring, and with a single
    // request.
    EXPECT_EQ(requestsTo("POST", "/api/v1/auth/logout"), 1u);
}

TEST_F(AccountSignIn, SigningOutWaitsForARunningRefresh) {
    FakeZenity zenity(root / "bin");
    answerRightly(zenity);
    // No poll comes between this call and signOut, so the refresh has not been taken yet when the
    // sign-out is tried.
    view->refreshCloud(true);
    try {
        view->signOut();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Wait for the account refresh to finish");
    }
    EXPECT_FALSE(view->workTask.valid());
    // The refused sign-out must leave the refresh untouched: it still finishes and signs the
    // account in.
    finishRefresh();
    EXPECT_EQ(view->profile.email, "ada@example.com");
}

}  // namespace
}  // namespace hub::testing
