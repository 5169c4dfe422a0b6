// What a Cloud request may carry: every refused method, path, query, token or body size fails
// with its message before anything reaches the server; the limits themselves pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cloud/endpoint.h"
#include "cloud/request.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/temp_home.h"

namespace korvel::cloud {
namespace {

using testing::failureOf;
using testing::FakeCloud;

constexpr const char* kToken = "rules-token";
// The 64-bit type matters for the raw limit: 2048 * kMiB + 1 is 2,147,483,649, which a signed
// 32-bit integer could not hold.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Gives each test a fresh fake server that knows one token, and an endpoint parsed from that
// server's origin. The tests can therefore tell a refusal made locally from an answer that came
// over the wire by looking at the server's request log.
class CloudRequestRules : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // TempHome::SetUp must have run by now, because the server keeps its files under root. The
        // null second argument gives a plain HTTP server, and the empty rules leave its built-in
        // answers in place.
        server.emplace(root / "cloud", nullptr, testing::CloudRules{}, Json{{"tokens", Json{{kToken, "ada"}}}});
        endpoint = parseServerUrl(server->origin());
    }

    // Returns the failure message from constructing a Request and nothing more: the object is
    // dropped without being sent. A length can therefore be claimed without allocating a body of
    // that size, which is how the 2 GiB case stays cheap.
    std::string outcome(std::string_view method, const std::string& path, std::string_view token,
                        std::uint64_t length = 0, bool raw = false) {
        return failureOf([&] { Request(endpoint, method, path, token, length, raw, 0); });
    }

    // Optional because the server can be built only once root exists, which is later than the
    // fixture's own construction.
    std::optional<FakeCloud> server;
    Endpoint endpoint;
};

// One request that must be refused. The message is a bare pointer into strings local to the test,
// so those strings must outlive the table; path and token are owned strings because several are
// assembled at run time.
struct Refused {
    const char* method;
    std::string path;
    std::string token;
    const char* message;
};

TEST_F(CloudRequestRules, RefusedRequestsNeverReachTheServer) {
    const std::string path = "Invalid Korvel Cloud API path";
    const std::string query = "Invalid Korvel Cloud revision query";
    const std::string method = "Unsupported Korvel Cloud method";
    const std::string token = "Invalid Korvel Cloud session token";
    const std::string manifest = "/api/v1/projects/p/manifest";
    // Apart from the field under test, rows are otherwise acceptable, so the message shows which
    // check fired. The long path is 8 + 2041 = 2049 bytes, one over the limit, and the long token
    // is 2561 bytes, also one over. GET on the login path still needs a token, so the exemption
    // depends on the method as well as the path. A malformed token is refused even on POST login,
    // where none is required.
    const Refused cases[] = {
        {"get", "/api/v1/auth/me", kToken, method.c_str()},
        {"PATCH", "/api/v1/auth/me", kToken, method.c_str()},
        {"HEAD", "/api/v1/auth/me", kToken, method.c_str()},
        {"GET", "/api/v1", kToken, path.c_str()},
        {"GET", "/api/v2/auth/me", kToken, path.c_str()},
        {"GET", "api/v1/auth/me", kToken, path.c_str()},
        {"GET", "/api/v1/auth/me.json", kToken, path.c_str()},
        {"GET", "/api/v1/projects/%2e%2e", kToken, path.c_str()},
        {"GET", "/api/v1//projects", kToken, path.c_str()},
        {"GET", "/api/v1/projects/a b", kToken, path.c_str()},
        {"GET", "/api/v1/projects/\xc3\xa9", kToken, path.c_str()},
        {"GET", "/api/v1/" + std::string(2041, 'a'), kToken, path.c_str()},
        {"GET", "/api/v1/projects#x", kToken, path.c_str()},
        {"GET", manifest + "?revision=0", kToken, query.c_str()},
        {"GET", manifest + "?revision=01", kToken, query.c_str()},
        {"GET", manifest + "?revision=", kToken, query.c_str()},
        {"GET", manifest + "?revision=1&x=2", kToken, query.c_str()},
        {"GET", manifest + "?revision=-1", kToken, query.c_str()},
        {"GET", manifest + "?rev=1", kToken, query.c_str()},
        {"GET", manifest + "?", kToken, query.c_str()},
        {"POST", manifest + "?revision=1", kToken, query.c_str()},
        {"DELETE", manifest + "?revision=1", kToken, query.c_str()},
        {"GET", "/api/v1/projects?revision=1", kToken, query.c_str()},
        {"GET", "/api/v1/projects/p/preview?revision=1", kToken, query.c_str()},
        {"PUT", manifest + "?revision=1", kToken, query.c_str()},
        {"GET", "/api/v1/auth/me", "", token.c_str()},
        {"POST", "/api/v1/projects", "", token.c_str()},
        {"POST", "/api/v1/auth/logout", "", token.c_str()},
        {"GET", "/api/v1/auth/login", "", token.c_str()},
        {"GET", "/api/v1/auth/me", "two words", token.c_str()},
        {"GET", "/api/v1/auth/me", "t\xc3\xa9", token.c_str()},
        {"GET", "/api/v1/auth/me", "line\nbreak", token.c_str()},
        {"GET", "/api/v1/auth/me", "semi;colon", token.c_str()},
        {"GET", "/api/v1/auth/me", std::string(2561, 'a'), token.c_str()},
        {"POST", "/api/v1/auth/login", "two words", token.c_str()},
    };
    for (const Refused& refused : cases) {
        // The streamed method, path and token identify the failing row, since many rows share one
        // message.
        EXPECT_EQ(outcome(refused.method, refused.path, refused.token), refused.message)
            << refused.method << " " << refused.path << " " << refused.token;
    }
    const std::string limit = "Korvel Cloud request exceeds the transfer limit";
    // A JSON body may be at most 16 MiB, so 16,777,217 bytes is the first refused length. The next
    // line sets raw, which raises the ceiling to 2048 MiB and is again exceeded by one byte.
    EXPECT_EQ(outcome("POST", "/api/v1/projects", kToken, 16 * kMiB + 1), limit);
    EXPECT_EQ(outcome("PUT", "/api/v1/projects/p/preview", kToken, 2048 * kMiB + 1, true), limit);
    // The messages alone would not prove that nothing was sent; the empty request log does.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudRequestRules, RequestsAtTheLimitsAreSent) {
    // This text comes from the server's answer, so seeing it proves the request passed the local
    // checks and was delivered.
    const std::string notFound = "Korvel Cloud HTTP 404: No such endpoint";
    // The query counts towards the 2,048 bytes.
    const std::string manifest = "/api/v1/projects/" + std::string(2048 - 17 - 20, 'p') + "/manifest?revision=9";
    // Guards the arithmetic above: "/api/v1/projects/" is 17 bytes and "/manifest?revision=9" is
    // 20, leaving 2011 for the project name. If either part changed, the test would stop here and
    // not quietly probe a length below the limit.
    ASSERT_EQ(manifest.size(), 2048u);
    // The first path is 8 + 2040 = 2048 bytes, exactly the limit. The bare prefix with its
    // trailing slash is accepted, although the same text without the slash is refused above.
    const std::pair<std::string, std::string> accepted[] = {
        {"/api/v1/" + std::string(2040, 'a'), notFound},
        {"/api/v1/", notFound},
        {"/api/v1/Az09-_/x", notFound},
        {manifest, "Korvel Cloud HTTP 404: No such project"},
    };
    for (const auto& [path, expected] : accepted) {
        EXPECT_EQ(failureOf([&] { call(endpoint, "GET", path, Json(), kToken); }), expected) << path;
    }
    // A token of the longest length and every allowed byte is sent, and refused by this server.
    const std::string longest =
        std::string(2560 - 69, 'a') + "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~+/=";
    // The literal holds 26 + 26 + 10 + 7 = 69 characters, so 2491 filler bytes bring the token to
    // exactly 2560.
    ASSERT_EQ(longest.size(), 2560u);
    EXPECT_EQ(failureOf([&] { call(endpoint, "GET", "/api/v1/auth/me", Json(), longest); }),
              "Korvel Cloud HTTP 401: Sign in first");
    // A revision query is accepted on PUT for a preview, while GET on a preview and PUT on a
    // manifest refuse it. The rule pairs the method with the resource.
    EXPECT_EQ(failureOf([&] { call(endpoint, "PUT", "/api/v1/projects/p/preview?revision=3", Json(), kToken); }),
              "Korvel Cloud HTTP 404: No such project");
    // Four table rows, the long token and the preview upload make six, so each call reached the
    // server exactly once.
    EXPECT_EQ(server->requests().size(), 6u);
}

TEST_F(CloudRequestRules, AJsonBodyOfSixteenMebibytesIsSent) {
    // The wrapper {"name":""} takes 11 bytes, leaving 16,777,205 for the name. The letter n needs
    // no JSON escape, so each character adds exactly one byte and the encoded body lands on the
    // limit.
    const std::string name(16 * kMiB - std::string(R"({"name":""})").size(), 'n');
    EXPECT_EQ(failureOf([&] {
                  call(endpoint, "POST", "/api/v1/uploads", Json{{"name", name}}, kToken);
              }),
              "Korvel Cloud HTTP 404: No such endpoint");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("bodyBytes").asInt(), static_cast<std::int64_t>(16 * kMiB));
    // Comparing the whole list also catches a repeated Content-Length header, which looking up a
    // single value would miss.
    EXPECT_EQ(FakeCloud::headers(requests[0], "Content-Length"),
              std::vector<std::string>{"Content-Length: " + std::to_string(16 * kMiB)});
    // HTTP clients may announce a large body with "Expect: 100-continue" and wait for an interim
    // answer; this body must go out without that header.
    EXPECT_TRUE(FakeCloud::headers(requests[0], "Expect").empty());
}

}  // namespace
}  // namespace korvel::cloud
