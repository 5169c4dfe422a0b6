// A View whose Cloud server is the fake Cloud server on loopback, with its own accounts,
// sessions and projects, and a way to wait for the account refresh and take its result.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "core/json.h"
#include "tests/gui/view_fixture.h"
#include "tests/support/fake_cloud.h"

namespace hub::testing {

class AccountTest : public ViewTest {
protected:
    void TearDown() override {
        if (view && view->accountTask.valid()) view->accountTask.wait();
        if (view && view->workTask.valid()) view->workTask.wait();
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        cloud.reset();
        ViewTest::TearDown();
    }

    // Starts the server with the state and makes it the View's server.
    void serve(const korvel::Json& state, const korvel::testing::CloudRules& rules = {}) {
        cloud.emplace(root / "cloud", nullptr, rules, state);
        ::setenv("KORVEL_CLOUD_URL", cloud->origin().c_str(), 1);
        view->reload();
    }

    // Waits for the running refresh, then lets the View take it as a frame would.
    void finishRefresh() {
        ASSERT_TRUE(view->accountTask.valid());
        view->accountTask.wait();
        view->pollAccount();
    }

    // How many requests went to the path so far.
    std::size_t requestsTo(const std::string& method, const std::string& target) const {
        std::size_t count = 0;
        for (const korvel::Json& entry : cloud->requests()) {
            if (entry.at("method").asString() == method && entry.at("target").asString() == target) ++count;
        }
        return count;
    }

    std::optional<korvel::testing::FakeCloud> cloud;
};

// The fake server's default account with a session that exists from the start.
inline korvel::Json adaWithSession() {
    return korvel::Json::parse(R"({"tokens": {"session.0.ada": "ada"}})");
}

}  // namespace hub::testing
