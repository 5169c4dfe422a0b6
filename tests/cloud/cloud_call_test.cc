// JSON calls to the fake Cloud server: what goes on the wire, how replies and failures read.
#include <gtest/gtest.h>
#include <stdlib.h>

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
using testing::FakeCloud;

constexpr const char* kToken = "test-token.AZaz09-._~+/=";

Json signedInState() { return Json{{"tokens", Json{{kToken, "ada"}}}}; }

class CloudCall : public testing::TempHome {
protected:
    FakeCloud& start(const CloudRules& rules = {}) {
        server.emplace(root / "cloud", nullptr, rules, signedInState());
        return *server;
    }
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
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "Authorization"}));
    EXPECT_EQ(FakeCloud::headers(requests[0], "User-Agent"), std::vector<std::string>{"User-Agent: Korvel/1"});
    EXPECT_EQ(FakeCloud::headers(requests[0], "Authorization"),
              std::vector<std::string>{std::string("Authorization: Bearer ") + kToken});
}

TEST_F(CloudCall, SignInSendsItsJsonBodyWithoutAuthorization) {
    start();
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

}  // namespace
}  // namespace korvel::cloud
