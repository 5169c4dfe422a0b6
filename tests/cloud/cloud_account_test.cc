// Signed-in requests and downloads: they go on only while their token is still the account's,
// on the server it belongs to.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "cloud/cloud_token.h"
#include "cloud/session.h"
#include "tests/support/cloud_account_fixture.h"
#include "tests/support/failure.h"

namespace korvel::cloud {
namespace {

using testing::failureOf;
using testing::FakeCloud;

const std::string kAccountChanged = "Korvel Cloud account changed. Reopen the project.";
const std::string kServerChanged = "Korvel Cloud server changed. Retry the operation.";
const std::string kBlob = "/api/v1/projects/00000000-0000-4000-8000-000000000001/blobs/" + std::string(64, 'a');

// Only token-a is known to the server, as ada's; token-b, which some tests save, is not.
Json state() { return Json{{"tokens", Json{{"token-a", "ada"}}}}; }

class CloudAccount : public testing::CloudAccountTest {
protected:
    // Starts the server before saving, because the token is filed under serverEndpoint(), which
    // has to name the running server by then.
    FakeCloud& startSignedIn(const testing::CloudRules& rules = {}) {
        FakeCloud& cloud = start(rules, state());
        saveToken(serverEndpoint(), "token-a");
        return cloud;
    }
    static std::string profileEmail(const std::string& token) {
        return request("GET", "/api/v1/auth/me", Json(), token).at("user").at("email").asString();
    }
};

TEST_F(CloudAccount, ARequestGoesOutWhileItsTokenIsTheStoredOne) {
    startSignedIn();
    const std::string token = currentToken(server->origin());
    EXPECT_EQ(profileEmail(token), "ada@example.com");
    EXPECT_EQ(FakeCloud::headers(server->requests().at(0), "Authorization"),
              std::vector<std::string>{"Authorization: Bearer token-a"});
}

TEST_F(CloudAccount, ATokenReadBeforeAnotherSignInOrASignOutIsRefusedUnsent) {
    startSignedIn();
    const std::string token = currentToken("");
    // From here the variable token holds an outdated value: first another token is stored in its
    // place, then none at all. Both cases give the same message.
    saveToken(serverEndpoint(), "token-b");
    EXPECT_EQ(failureOf([&] { profileEmail(token); }), kAccountChanged);
    removeToken(serverEndpoint());
    EXPECT_EQ(failureOf([&] { profileEmail(token); }), kAccountChanged);
    EXPECT_EQ(failureOf([&] { download(kBlob, token, 8); }), kAccountChanged);
    // An empty token is refused for its form, before the question of whose it is, so its message
    // differs.
    EXPECT_EQ(failureOf([&] { profileEmail(""); }), "Invalid Korvel Cloud session token");
    EXPECT_TRUE(server->requests().empty());
}

// The token of one server never goes to another, even when the setting changes mid-operation.
TEST_F(CloudAccount, TheBearerGoesOnlyToTheServerTheTokenBelongsTo) {
    startSignedIn();
    // The origin is kept so that the setting can name the same server once the environment
    // variable is gone; the variable has to go for setServer to decide.
    const std::string first = server->origin();
    ::unsetenv("KORVEL_CLOUD_URL");
    setServer(first);
    const std::string token = currentToken("");
    // The second server also knows token-a, so a request sent there would succeed. Only the
    // client's own check can make the next line fail.
    FakeCloud other(root / "other", nullptr, {}, state());
    setServer(other.origin());
    EXPECT_EQ(failureOf([&] { profileEmail(token); }), kAccountChanged);
    EXPECT_TRUE(other.requests().empty());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudAccount, TheEnvironmentTokenNeverGoesToAServerOnlyNamedInTheSetting) {
    start({}, state());
    ::unsetenv("KORVEL_CLOUD_URL");
    setServer(server->origin());
    ::setenv("KORVEL_CLOUD_TOKEN", "token-a", 1);
    const std::string message = "Set KORVEL_CLOUD_URL when using KORVEL_CLOUD_TOKEN with a custom server";
    // Reading the token, a JSON request and a download are each tried, since all three must refuse
    // by themselves.
    EXPECT_EQ(failureOf([&] { currentToken(""); }), message);
    EXPECT_EQ(failureOf([&] { profileEmail("token-a"); }), message);
    EXPECT_EQ(failureOf([&] { download(kBlob, "token-a", 8); }), message);
    EXPECT_TRUE(server->requests().empty());

    ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
    // The same token and server pass once the environment names both.
    EXPECT_EQ(profileEmail(currentToken("")), "ada@example.com");
}

TEST_F(CloudAccount, ASessionKeepsToTheServerAndAccountOfItsFirstRequest) {
    startSignedIn();
    const std::string token = currentToken("");
    // The calls below take no session argument yet follow the open one, so the owner is held to
    // the end of the test.
    const Session::Owner session = Session::open();
    EXPECT_EQ(profileEmail(token), "ada@example.com");
    EXPECT_EQ(session->pinnedOrigin(), server->origin());
    EXPECT_EQ(session->pinnedToken(), token);

    // Pinned, the keyring is not read again; a change of account still shows in the token.
    saveToken(serverEndpoint(), "token-b");
    EXPECT_EQ(profileEmail(token), "ada@example.com");
    EXPECT_EQ(failureOf([&] { profileEmail("token-b"); }), kAccountChanged);

    FakeCloud other(root / "other", nullptr, {}, state());
    ::setenv("KORVEL_CLOUD_URL", other.origin().c_str(), 1);
    // The token still equals the pinned one, so the message must blame the server and not the
    // account.
    EXPECT_EQ(failureOf([&] { profileEmail(token); }), kServerChanged);
    EXPECT_TRUE(other.requests().empty());
    // Of the four profile reads, the two refused ones left no trace on the first server.
    EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(CloudAccount, DownloadsAreExactlyTheExpectedSize) {
    struct Case {
        std::string body;
        std::uint64_t expected;
        std::string outcome;
    };
    // The size must match in both directions: 7 of 8 bytes is incomplete, 9 is oversized, and an
    // expected size of 0 accepts an empty body.
    const Case cases[] = {
        {"12345678", 8, "12345678"},
        {"1234567", 8, "Incomplete Korvel Cloud download"},
        {"123456789", 8, "Oversized Korvel Cloud response"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // Each case starts a server anew, which is why exactly one request is expected below.
        startSignedIn({{"GET " + kBlob, "status=200"}, {"GET " + kBlob, "body=" + c.body}});
        std::string outcome;
        try {
            // The body or the exception's text ends up in one string, so a single comparison
            // covers success and failure.
            outcome = download(kBlob, "token-a", c.expected);
        } catch (const std::exception& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.outcome) << c.body;
        ASSERT_EQ(server->requests().size(), 1u);
        EXPECT_TRUE(FakeCloud::headers(server->requests()[0], "Content-Type").empty());
    }
}

TEST_F(CloudAccount, DownloadsBeyondTheMemoryLimitAreRefusedUnsent) {
    startSignedIn();
    // 16,777,217 is 16 * 1024 * 1024 + 1, one byte over the limit. The expected size alone
    // decides, before a request is made.
    EXPECT_EQ(failureOf([&] { download(kBlob, "token-a", 16777217); }),
              "In-memory Korvel Cloud download exceeds 16 MiB");
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace korvel::cloud
