// Cloud calls to the fake Cloud server leave no copy of the bearer header in the memory they free,
// libcurl's own buffers included.
#include <gtest/gtest.h>

#include <string>

#include "cloud/endpoint.h"
#include "cloud/request.h"
#include "cloud/session.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/freed_text_watch.h"
#include "tests/support/temp_home.h"

namespace korvel::cloud {
namespace {

using testing::FakeCloud;
using testing::FreedTextWatch;

constexpr const char* kToken = "freed-memory-token.AZaz09-._~";

class CloudFreedMemory : public testing::TempHome {};

// The endpoint and the searched text are built before the watch and outlive it, so freeing them is
// not counted. Each case gets a new watch, which keeps a hit tied to the case named in the failure
// output.
TEST_F(CloudFreedMemory, NoFreedBlockHoldsTheBearerHeader) {
    // The extra rule makes one path answer with status 500, so the error path is watched too.
    FakeCloud server(root / "cloud", nullptr, {{"GET /api/v1/broken", "status=500"}},
                     Json{{"tokens", Json{{kToken, "ada"}}}});
    const Endpoint endpoint = parseServerUrl(server.origin());
    const std::string bearer = std::string("Bearer ") + kToken;
    struct Case {
        const char* what;
        void (*calls)(const Endpoint& endpoint);
    };
    const Case cases[] = {
        {"one call", [](const Endpoint& at) { call(at, "GET", "/api/v1/auth/me", Json(), kToken); }},
        {"a failed call",
         [](const Endpoint& at) {
             EXPECT_EQ(testing::failureOf([&] { call(at, "GET", "/api/v1/broken", Json(), kToken); }),
                       "Korvel Cloud HTTP 500");
         }},
        {"calls in one session",
         [](const Endpoint& at) {
             // The session ends when the lambda returns, before the count is read, so what it
             // frees on closing is included.
             const Session::Owner session = Session::open();
             for (int i = 0; i < 3; ++i) call(at, "GET", "/api/v1/auth/me", Json(), kToken);
         }},
    };
    for (const Case& test : cases) {
        const FreedTextWatch watch(bearer);
        test.calls(endpoint);
        EXPECT_EQ(watch.blocksHoldingText(), 0) << test.what;
    }
    // 1 + 1 + 3 calls. Without this check, calls that never reached the server could also give a
    // count of zero.
    EXPECT_EQ(server.requests().size(), 5u);
}

}  // namespace
}  // namespace korvel::cloud
