// JSON calls to the fake Cloud server: what goes on the wire, how replies and failures read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "cloud/endpoint.h"
#include "cloud/http_error.h"
#include "cloud/request.h"
#include "cloud/session.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/temp_home.h"

namespace korvel::cloud {
namespace {

using testing::CloudRules;
using testing::failureOf;
using testing::FakeCloud;

// Holds letters, digits and each punctuation mark that bearer tokens may contain, with = at the
// end, so a client that escapes or rejects one of them fails these tests.
constexpr const char* kToken = "test-token.AZaz09-._~+/=";

Json signedInState() { return Json{{"tokens", Json{{kToken, "ada"}}}}; }

constexpr const char* kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy",
                                           "ALL_PROXY",   "no_proxy",    "NO_PROXY"};

class CloudCall : public testing::TempHome {
protected:
    void TearDown() override {
        // Clears the variables even when a test stopped early; left behind, they would send the
        // requests of later tests to a dead proxy.
        for (const char* name : kProxyVariables) ::unsetenv(name);
        TempHome::TearDown();
    }

    // Each rule pairs a request line with one setting, and rules with the same request line add up
    // to one answer, such as a status and a body. A second call replaces the running server.
    FakeCloud& start(const CloudRules& rules = {}) {
        server.emplace(root / "cloud", nullptr, rules, signedInState());
        return *server;
    }
    // Worked out from the current server on each call, so it stays right when a test restarts the
    // server on another port.
    Endpoint endpoint() const { return parseServerUrl(server->origin()); }

    std::optional<FakeCloud> server;
};

TEST_F(CloudCall, ASignedInReadSendsOnlyHostAgentAndBearer) {
    start();
    const Json reply = call(endpoint(), "GET", "/api/v1/auth/me", Json(), kToken);
    EXPECT_EQ(reply.at("user").at("email").asString(), "ada@example.com");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("method").asString(), "GET");
    EXPECT_EQ(requests[0].at("target").asString(), "/api/v1/auth/me");
    std::vector<std::string> names;
    for (const Json& line : requests[0].at("headers").asArray()) {
        names.push_back(line.asString().substr(0, line.asString().find(':')));
    }
    // Comparing the whole list fixes the order too, and fails if an unasked header such as Accept
    // or Content-Type slips in.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "Authorization"}));
    EXPECT_EQ(FakeCloud::headers(requests[0], "User-Agent"), std::vector<std::string>{"User-Agent: Korvel/1"});
    EXPECT_EQ(FakeCloud::headers(requests[0], "Authorization"),
              std::vector<std::string>{std::string("Authorization: Bearer ") + kToken});
}

TEST_F(CloudCall, SignInSendsItsJsonBodyWithoutAuthorization) {
    start();
    // The empty token at the end means signed out: the call goes through, but without an
    // Authorization header.
    const Json reply =
        call(endpoint(), "POST", "/api/v1/auth/login", Json{{"login", "ada"}, {"password", "secret"}}, "");
    EXPECT_EQ(reply.at("user").at("id").asString(), "00000000-0000-4000-8000-00000000ada0");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(FakeCloud::headers(requests[0], "Authorization").empty());
    EXPECT_EQ(FakeCloud::headers(requests[0], "Content-Type"),
              std::vector<std::string>{"Content-Type: application/json"});
    EXPECT_EQ(requests[0].at("body").asString(), R"({"login":"ada","password":"secret"})");
}

// The dump escapes line breaks and NUL, so on the wire the reply is valid JSON and the client has
// to judge the decoded text.
std::string errorBody(const std::string& text) { return Json{{"error", text}}.dump(); }

TEST_F(CloudCall, ErrorRepliesAddOnlyAShortLineWithoutTheToken) {
    const std::string longest(256, 'e');
    // Text that breaks a rule is dropped whole, never shortened: 256 characters are shown, 257
    // leave just the status. The length 8 in the NUL case keeps the part after the zero byte,
    // where a plain literal would end at "nul". In the last case the error is short, but the
    // padding takes the reply past 4,096 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {errorBody("Project quota reached"), "Korvel Cloud HTTP 500: Project quota reached"},
        {errorBody(longest), "Korvel Cloud HTTP 500: " + longest},
        {errorBody(longest + "e"), "Korvel Cloud HTTP 500"},
        {errorBody("first\nsecond"), "Korvel Cloud HTTP 500"},
        {errorBody("first\rsecond"), "Korvel Cloud HTTP 500"},
        {errorBody(std::string("nul\0byte", 8)), "Korvel Cloud HTTP 500"},
        {errorBody(std::string("bad token ") + kToken), "Korvel Cloud HTTP 500"},
        {errorBody(std::string("token") + kToken + "inside"), "Korvel Cloud HTTP 500"},
        {R"({"error":5})", "Korvel Cloud HTTP 500"},
        {R"(["error"])", "Korvel Cloud HTTP 500"},
        {"not json", "Korvel Cloud HTTP 500"},
        {"", "Korvel Cloud HTTP 500"},
        {R"({"error":"short","pad":")" + std::string(4096, 'p') + "\"}", "Korvel Cloud HTTP 500"},
    };
    CloudRules rules;
    // Every case gets its own path, e0, e1 and so on, so one server can hold all the rules at
    // once.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string request = "GET /api/v1/errors/e" + std::to_string(i);
        rules.push_back({request, "status=500"});
        rules.push_back({request, "body=" + cases[i].first});
    }
    start(rules);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = "/api/v1/errors/e" + std::to_string(i);
        EXPECT_EQ(failureOf([&] { call(endpoint(), "GET", path, Json(), kToken); }), cases[i].second) << path;
    }
    // No rule matches this path, so the fake server's own 404 and its text come back.
    EXPECT_EQ(failureOf([&] { call(endpoint(), "GET", "/api/v1/nothing", Json(), kToken); }),
              "Korvel Cloud HTTP 404: No such endpoint");
}

TEST_F(CloudCall, AFailedStatusCarriesItsNumberAndAnswersWithoutTextEndWithIt) {
    start({{"GET /api/v1/gone", "status=410"},
           {"GET /api/v1/moved", "status=302"},
           {"GET /api/v1/moved", "header=Location: /api/v1/auth/me"}});
    // Caught here instead of through failureOf because the status number is checked as well as the
    // text. FAIL returns from the test and throws nothing, so the handler cannot hide it.
    try {
        call(endpoint(), "GET", "/api/v1/gone", Json(), kToken);
        FAIL() << "no failure";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status, 410);
        EXPECT_STREQ(error.what(), "Korvel Cloud HTTP 410");
    }
    // A redirect is a failed status, never followed.
    try {
        // The Location given above is a working endpoint that knows this token, so a client that
        // followed it would get a normal reply and reach FAIL.
        call(endpoint(), "GET", "/api/v1/moved", Json(), kToken);
        FAIL() << "no failure";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status, 302);
    }
    // One request for each path; a followed redirect would have added a third.
    EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(CloudCall, SignInRefusalsSayWhetherThePasswordMustChange) {
    const std::string change = "Change your temporary password on the Korvel Cloud website.";
    // The hint to change the password needs both a 403 and the JSON value true. The string "yes",
    // an unreadable body or a 401 fall back to the plain refusal, and the server's own error text
    // "x" is not shown.
    const struct {
        const char* status;
        std::string body;
        std::string message;
    } cases[] = {
        {"status=403", R"({"passwordChangeRequired":true})", "Korvel Cloud HTTP 403: " + change},
        {"status=403", R"({"passwordChangeRequired":false,"error":"x"})", "Korvel Cloud HTTP 403: Sign-in failed"},
        {"status=403", R"({"passwordChangeRequired":"yes"})", "Korvel Cloud HTTP 403: Sign-in failed"},
        {"status=403", "nonsense", "Korvel Cloud HTTP 403: Sign-in failed"},
        {"status=401", R"({"passwordChangeRequired":true})", "Korvel Cloud HTTP 401: Sign-in failed"},
    };
    for (const auto& refusal : cases) {
        server.reset();
        start({{"POST /api/v1/auth/login", refusal.status}, {"POST /api/v1/auth/login", "body=" + refusal.body}});
        EXPECT_EQ(failureOf([&] {
                      call(endpoint(), "POST", "/api/v1/auth/login", Json{{"login", "a"}, {"password", "b"}}, "");
                  }),
                  refusal.message);
    }
    // Restarted without rules, so the refusal comes from the fake server's own password check and
    // not from a prepared answer.
    server.reset();
    start();
    EXPECT_EQ(failureOf([&] {
                  call(endpoint(), "POST", "/api/v1/auth/login", Json{{"login", "ada"}, {"password", "wrong"}}, "");
              }),
              "Korvel Cloud HTTP 401: Sign-in failed");
}

TEST_F(CloudCall, EmptyRepliesAreNullAndOthersMustBeJson) {
    start({{"PUT /api/v1/projects/p/preview", "status=204"},
           {"GET /api/v1/empty", "status=200"},
           {"GET /api/v1/text", "status=200"},
           {"GET /api/v1/text", "body=hello"}});
    EXPECT_TRUE(call(endpoint(), "PUT", "/api/v1/projects/p/preview", Json(), kToken).isNull());
    EXPECT_TRUE(call(endpoint(), "GET", "/api/v1/empty", Json(), kToken).isNull());
    // The status is 200, so it is the text that fails here: hello is not JSON.
    EXPECT_THROW(call(endpoint(), "GET", "/api/v1/text", Json(), kToken), std::runtime_error);
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    // A PUT without a body still says what it would carry.
    EXPECT_EQ(FakeCloud::headers(requests[0], "Content-Type"),
              std::vector<std::string>{"Content-Type: application/json"});
    // A null Json as the body must send nothing at all, not the four characters null.
    EXPECT_EQ(requests[0].at("bodyBytes").asInt(), 0);
}

TEST_F(CloudCall, RepliesAreReadUpToSixteenMebibytes) {
    const std::size_t limit = 16 * 1024 * 1024;
    // The two quotes count towards the limit: 16,777,214 letters and 2 quotes make exactly
    // 16,777,216 bytes of valid JSON.
    const std::string exact = "\"" + std::string(limit - 2, 'x') + "\"";
    writeText(root / "exact.json", exact);
    // The extra space leaves the JSON valid, so nothing but the size can cause the refusal.
    writeText(root / "over.json", exact + " ");
    const Json state{
        {"tokens", Json{{kToken, "ada"}}},
        {"projects", Json::Array{Json{{"id", "p"}, {"name", "P"}}}},
        {"blobs", Json{{"exact", (root / "exact.json").string()}, {"over", (root / "over.json").string()}}}};
    server.emplace(root / "cloud", nullptr, CloudRules{}, state);
    EXPECT_EQ(call(endpoint(), "GET", "/api/v1/projects/p/blobs/exact", Json(), kToken).asString().size(), limit - 2);
    EXPECT_EQ(failureOf([&] { call(endpoint(), "GET", "/api/v1/projects/p/blobs/over", Json(), kToken); }),
              "Oversized Korvel Cloud response");
}

TEST_F(CloudCall, TransportFailuresSayWhereTheyHappened) {
    // The cut reply is valid JSON when whole, so its failure must come from the broken transfer
    // and not from parsing.
    start({{"GET /api/v1/hang-up", "close=1"},
           {"GET /api/v1/cut", "status=200"},
           {"GET /api/v1/cut", "body=" + Json{{"projects", Json::Array{}}}.dump()},
           {"GET /api/v1/cut", "cut=5"}});
    EXPECT_EQ(failureOf([&] { call(endpoint(), "GET", "/api/v1/hang-up", Json(), kToken); }),
              "No response from Korvel Cloud");
    EXPECT_EQ(failureOf([&] { call(endpoint(), "GET", "/api/v1/cut", Json(), kToken); }),
              "Interrupted Korvel Cloud response");
    // With nothing listening on the port the connection itself fails, which has a message of its
    // own, apart from a server that accepts a request and then stays quiet.
    const Endpoint closed = parseServerUrl("http://127.0.0.1:" + std::to_string(testing::closedPort()));
    EXPECT_EQ(failureOf([&] { call(closed, "GET", "/api/v1/auth/me", Json(), kToken); }),
              "Cannot send Korvel Cloud request. Check the connection and server certificate.");
}

TEST_F(CloudCall, ARequestTimeOutEndsTheWaitForASilentServer) {
    start({{"GET /api/v1/silent", "silent=1"}});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf([&] {
                  // The Request is built directly to pass its own time-out, the 300 at the end.
                  Request request(endpoint(), "GET", "/api/v1/silent", kToken, 0, true, 300);
                  request.receive();
              }),
              "No response from Korvel Cloud");
    // The bound is generous for slow machines, yet still shows that the wait ended because of the
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(CloudCall, ADelayRuleHoldsTheServersOwnReply) {
    // The first profile read is held far past the client's wait; the next one is held briefly
    // and still carries the account.
    start({{"GET /api/v1/auth/me", "delay=60000"},
           {"GET /api/v1/auth/me", "times=1"},
           {"GET /api/v1/projects", "delay=300"}});
    // The reply is held for 60,000 while the client waits 300, so the client gives up first.
    EXPECT_EQ(failureOf([&] {
                  Request request(endpoint(), "GET", "/api/v1/auth/me", kToken, 0, true, 300);
                  request.receive();
              }),
              "No response from Korvel Cloud");
    // With times=1 the delay was used up by the read before, so this one gets the ordinary reply.
    EXPECT_EQ(call(endpoint(), "GET", "/api/v1/auth/me", Json(), kToken).at("user").at("email").asString(),
              "ada@example.com");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(call(endpoint(), "GET", "/api/v1/projects", Json(), kToken).at("projects").asArray().empty());
    // Just a lower bound is checked: an early answer would mean the rule was ignored, while a late
    // one may be a busy machine.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(CloudCall, LoopbackServersAreReachedPastAnyProxy) {
    start();
    // A request sent through this address cannot succeed, so a reply proves that the proxy was
    // passed by.
    const std::string dead = "http://127.0.0.1:" + std::to_string(testing::closedPort());
    // The loop also fills the two variables for exceptions; they are removed right after, so that
    // no exception list can explain a direct connection.
    for (const char* name : kProxyVariables) ::setenv(name, dead.c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    EXPECT_EQ(call(endpoint(), "GET", "/api/v1/auth/me", Json(), kToken).at("user").at("email").asString(),
              "ada@example.com");
    // Tried by name as well as by address, since both forms must count as loopback.
    EXPECT_EQ(call(parseServerUrl("http://localhost:" + std::to_string(server->port())), "GET", "/api/v1/auth/me",
                   Json(), kToken)
                  .at("user")
                  .at("email")
                  .asString(),
              "ada@example.com");
}

}  // namespace
}  // namespace korvel::cloud
