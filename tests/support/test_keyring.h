// Guards tests that use the system keyring: they run only on the private bus that
// tests/support/with_keyring.sh starts, never on the user's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace korvel::testing {

inline void requirePrivateKeyring() {
    const char* bus = ::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* ours = ::getenv("KORVEL_TEST_KEYRING_BUS");
    ASSERT_TRUE(bus && ours && std::string(bus) == ours) << "Run this test through tests/support/with_keyring.sh";
}

}  // namespace korvel::testing
