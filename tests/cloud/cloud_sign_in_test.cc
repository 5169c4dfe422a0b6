// Signing in and out against the fake Cloud server, with the token kept in the test keyring.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "cloud/cloud_token.h"
#include "cloud/http_error.h"
#include "tests/support/cloud_account_fixture.h"
#include "tests/support/failure.h"

namespace korvel::cloud {
namespace {

using testing::failureOf;
using testing::FakeCloud;

const std::string kAdaId = "00000000-0000-4000-8000-00000000ada0";

class CloudSignIn : public testing::CloudAccountTest {};

TEST_F(CloudSignIn, SignInSavesTheIssuedTokenAndSendsNoBearerEvenWhenOneIsStored) {
    start();
    // Puts a token in the keyring first, so the missing Authorization header checked below is a
    // choice made by login and not just a lack of anything to send.
    saveToken(serverEndpoint(), "older-token");
    const Json account = login("ada", "secret", "");
    EXPECT_EQ(account, (Json{{"email", "ada@example.com"}, {"id", kAdaId}}));
    // The older token has been replaced by the one the server issued.
    EXPECT_EQ(storedToken(), "session.1.ada");

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("method").asString(), "POST");
    EXPECT_EQ(requests[0].at("target").asString(), "/api/v1/auth/login");
    EXPECT_TRUE(FakeCloud::headers(requests[0], "Authorization").empty());
    // Compares the exact bytes, so key order and the absence of spaces are fixed here, and no
    // further field may slip into the body.
    EXPECT_EQ(requests[0].at("body").asString(), R"({"login":"ada","password":"secret"})");
}

TEST_F(CloudSignIn, TheSignInBodyEscapesWhatJsonNeedsEscaped) {
    start({{"POST /api/v1/auth/login", "status=401"}});
    // The forced 401 ends the sign-in early, which is enough because the server has already
    // recorded the body.
    EXPECT_THROW(login("a\"d\\a\x01", "p\xc3\xa4ss\n", ""), HttpError);
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    // Parsing the body first means any valid JSON escaping passes; what has to survive is the
    // quote, the backslash, the control byte, the newline and the UTF-8 letter.
    EXPECT_EQ(Json::parse(requests[0].at("body").asString()),
              (Json{{"login", "a\"d\\a\x01"}, {"password", "p\xc3\xa4ss\n"}}));
}

TEST_F(CloudSignIn, RefusedSignInsKeepTheSavedToken) {
    // An empty rules list leaves the server's own password check in charge; otherwise the rules
    // dictate the reply and the password is irrelevant.
    struct Case {
        testing::CloudRules rules;
        std::string password;
        std::string failure;
    };
    // A correct user member, reused so that the token is the only thing wrong in the rows built
    // from it.
    const std::string valid = R"("user":{"id":")" + kAdaId + R"(","email":"ada@example.com"})";
    // Status and body are separate rules under the same key, so the rule list must allow a key to
    // appear twice.
    const auto reply = [](const std::string& body) {
        return testing::CloudRules{{"POST /api/v1/auth/login", "status=200"},
                                   {"POST /api/v1/auth/login", "body=" + body}};
    };
    // The rows cover refusals by status, then replies with status 200 whose account or token is
    // unusable. An id with capital hex digits is rejected, as are an empty email and a missing id.
    // The 2561-byte token is one over the limit.
    const Case cases[] = {
        {{}, "wrong", "Korvel Cloud HTTP 401: Sign-in failed"},
        {{{"POST /api/v1/auth/login", "status=403"},
          {"POST /api/v1/auth/login", R"(body={"passwordChangeRequired":true})"}},
         "secret",
         "Korvel Cloud HTTP 403: Change your temporary password on the Korvel Cloud website."},
        {{{"POST /api/v1/auth/login", "status=403"}, {"POST /api/v1/auth/login", R"(body={"error":"x"})"}},
         "secret",
         "Korvel Cloud HTTP 403: Sign-in failed"},
        {reply(R"({"token":"t","user":{"id":"00000000-0000-4000-8000-00000000ADA0","email":"a@b"}})"), "secret",
         "Invalid Korvel Cloud account response"},
        {reply(R"({"token":"t","user":{"id":")" + kAdaId + R"(","email":""}})"), "secret",
         "Invalid Korvel Cloud account response"},
        {reply(R"({"token":"t","user":{"email":"a@b"}})"), "secret", "Invalid Korvel Cloud account response"},
        {reply(R"({"token":"t"})"), "secret", "Missing JSON property 'user'"},
        {reply(R"({"token":"has space",)" + valid + "}"), "secret", "Invalid Korvel Cloud session token"},
        {reply(R"({"token":")" + std::string(2561, 'a') + R"(",)" + valid + "}"), "secret",
         "Invalid Korvel Cloud session token"},
        {reply(R"({"token":"",)" + valid + "}"), "secret", "Invalid Korvel Cloud session token"},
        {reply(R"({"token":7,)" + valid + "}"), "secret", "Expected string"},
        {reply("{" + valid + "}"), "secret", "Missing JSON property 'token'"},
    };
    for (const Case& c : cases) {
        start(c.rules);
        // Saved after start() because tokens are filed by server origin, which is known once this
        // row's server is running.
        saveToken(serverEndpoint(), "kept-token");
        const std::string failure = failureOf([&] { login("ada", c.password, ""); });
        // Only the beginning is compared, so a message may carry extra detail after the expected
        // text.
        EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
        // A token must be stored only after the whole reply has been accepted; saving any earlier
        // would overwrite the working one here.
        EXPECT_EQ(storedToken(), "kept-token") << c.failure;
    }
}

TEST_F(CloudSignIn, RefusedBeforeAnyRequest) {
    struct Case {
        std::string token;
        std::string login;
        std::string password;
        std::string expectedOrigin;
        std::string failure;
    };
    const std::string enter = "Enter your username or email and password";
    // The two byte-string rows are not valid UTF-8: 0xff can never occur in it, and 0xc3 starts a
    // two-byte sequence that ends too soon. They get the same message as empty fields. The last
    // row names an origin that differs from the configured server.
    const Case cases[] = {
        {"env-token", "ada", "secret", "", "Unset KORVEL_CLOUD_TOKEN before signing in"},
        {"", "", "secret", "", enter},
        {"", "ada", "", "", enter},
        {"", "ad\xff", "secret", "", enter},
        {"", "ada", "se\xc3", "", enter},
        {"", "ada", "secret", "https://other.test", "Korvel Cloud server changed. Retry the operation."},
    };
    start();
    for (const Case& c : cases) {
        // An empty token in a row means the variable is removed, not set to an empty value.
        if (c.token.empty()) {
            ::unsetenv("KORVEL_CLOUD_TOKEN");
        } else {
            ::setenv("KORVEL_CLOUD_TOKEN", c.token.c_str(), 1);
        }
        EXPECT_EQ(failureOf([&] { login(c.login, c.password, c.expectedOrigin); }), c.failure);
    }
    ::setenv("KORVEL_CLOUD_TOKEN", "env-token", 1);
    EXPECT_EQ(failureOf([&] { logout(""); }), "Unset KORVEL_CLOUD_TOKEN before signing out");
    // One server is shared by all rows, so a single check at the end covers the sign-ins and the
    // sign-out.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudSignIn, SignOutRemovesTheTokenFirstAndTellsTheServer) {
    start();
    login("ada", "secret", "");
    // Passing the origin asserts which server the caller believes it is leaving; the empty string
    // used elsewhere skips that comparison.
    logout(server->origin());
    EXPECT_EQ(storedToken(), "");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].at("target").asString(), "/api/v1/auth/logout");
    EXPECT_EQ(requests[1].at("body").asString(), "{}");
    // The token is gone from the keyring yet still arrives as the bearer, so logout has to read it
    // before removing it.
    EXPECT_EQ(FakeCloud::headers(requests[1], "Authorization"),
              std::vector<std::string>{"Authorization: Bearer session.1.ada"});

    logout("");
    // With no token left, a second sign-out succeeds without contacting the server, and the count
    // stays at two.
    EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(CloudSignIn, SignOutStaysDoneWhateverTheServerAnswers) {
    struct Case {
        std::string status;
        std::string failure;
    };
    // A 401 means the server no longer accepts the token, which is the result sign-out wanted, so
    // it counts as success. Other error statuses are reported to the caller, but the local token
    // is gone all the same.
    const Case cases[] = {
        {"status=401", testing::kNoFailure},
        {"status=500", "Korvel Cloud HTTP 500"},
        {"status=503", "Korvel Cloud HTTP 503"},
    };
    for (const Case& c : cases) {
        start({{"POST /api/v1/auth/logout", c.status}});
        saveToken(serverEndpoint(), "signed-in-token");
        EXPECT_EQ(failureOf([&] { logout(""); }), c.failure);
        EXPECT_EQ(storedToken(), "");
        // The row's own server saw one request, so a failed sign-out is not repeated.
        EXPECT_EQ(server->requests().size(), 1u);
    }
}

}  // namespace
}  // namespace korvel::cloud
