// Tests of signed-in Cloud operations: the private test keyring, the fake Cloud server over plain
// HTTP on 127.0.0.1, and that server chosen through KORVEL_CLOUD_URL.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "cloud/cloud_token.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/keyring_home.h"

namespace korvel::testing {

class CloudAccountTest : public KeyringHome {
protected:
    FakeCloud& start(const CloudRules& rules = {}, const std::optional<Json>& state = std::nullopt) {
        // A folder of its own each time, so that a fresh server starts with an empty log.
        server.emplace(root / ("cloud-" + std::to_string(++started_)), nullptr, rules, state);
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        return *server;
    }
    cloud::Endpoint serverEndpoint() const { return cloud::parseServerUrl(server->origin()); }
    std::string storedToken() const { return cloud::loadToken(serverEndpoint()); }

    std::optional<FakeCloud> server;

private:
    int started_ = 0;
};

}  // namespace korvel::testing
