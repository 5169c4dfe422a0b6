// A temporary home for tests of Cloud tokens: the private test keyring, a Cloud server of the
// test's own (so tests sharing one keyring never meet), and no Cloud variables inherited.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "cloud/endpoint.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_keyring.h"

namespace korvel::testing {

class KeyringHome : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        requirePrivateKeyring();
        ::unsetenv("KORVEL_CLOUD_URL");
        ::unsetenv("KORVEL_CLOUD_TOKEN");
    }
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_URL");
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        TempHome::TearDown();
    }

    // An https origin no other test of this process uses.
    static cloud::Endpoint uniqueServer() {
        static int next = 0;
        return cloud::parseServerUrl("https://s" + std::to_string(++next) + "-" + std::to_string(::getpid()) + ".test");
    }
};

}  // namespace korvel::testing
