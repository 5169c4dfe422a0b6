// korvel tests against the fake Cloud server: korvel's program folder, the private test keyring,
// and the server chosen through KORVEL_CLOUD_URL.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "tests/cli/korvel_folder.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/test_keyring.h"

namespace korvel::testing {

class KorvelCloud : public KorvelFolder {
protected:
    void SetUp() override {
        KorvelFolder::SetUp();
        requirePrivateKeyring();
        ::unsetenv("KORVEL_CLOUD_URL");
        ::unsetenv("KORVEL_CLOUD_TOKEN");
    }
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_URL");
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        KorvelFolder::TearDown();
    }

    FakeCloud& start(const std::optional<Json>& state = std::nullopt) {
        server.emplace(root / "cloud", nullptr, CloudRules{}, state);
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        return *server;
    }

    // The targets the server was asked for, in order.
    std::vector<std::string> targets() const {
        std::vector<std::string> found;
        for (const Json& request : server->requests()) found.push_back(request.at("target").asString());
        return found;
    }

    std::optional<FakeCloud> server;
};

}  // namespace korvel::testing
