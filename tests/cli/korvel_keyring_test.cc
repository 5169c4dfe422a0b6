// korvel cloud's sign-in, sign-out and account commands when the system keyring cannot be
// reached (a session bus that is not there, as in an ssh or cron session) or is locked with
// nothing to unlock it, against the fake Cloud server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/cli/korvel_cloud.h"
#include "tests/support/own_keyring.h"

namespace korvel::testing {
namespace {

const std::string kSave = "korvel: Cannot save Korvel Cloud access in the system keyring\n";
const std::string kRead = "korvel: Cannot read Korvel Cloud access in the system keyring\n";
const std::string kRemove = "korvel: Cannot remove Korvel Cloud access from the system keyring\n";
const std::vector<std::string> kIssuedBearer = {"Authorization: Bearer session.1.ada"};

class KorvelKeyring : public KorvelCloud {
protected:
    // Runs korvel with a session bus address that leads nowhere, then puts the test's back.
    KorvelRun withoutKeyring(const std::vector<std::string>& arguments, const std::string& input = {}) {
        const std::string bus = ::getenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(), 1);
        KorvelRun result = run(arguments, input);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        return result;
    }

    // The output of `script`, run by sh with korvel as $1 on a keyring of its own.
    std::string inOwnKeyring(const std::vector<std::string>& options, const std::string& script) const {
        return testing::inOwnKeyring(root, options, script, program / "korvel");
    }
};

// The session the server issued is closed again at once, as nobody could use it.
TEST_F(KorvelKeyring, ASignInThatCannotBeSavedSignsOutAtTheServer) {
    start();
    const KorvelRun login = withoutKeyring({"cloud", "login", "ada"}, "secret\n");
    EXPECT_EQ(login.errors, kSave);
    EXPECT_EQ(login.output, "");
    EXPECT_EQ(login.exitCode, 1);
    const std::vector<Json> requests = server->requests();
    ASSERT_EQ(targets(), (std::vector<std::string>{"/api/v1/auth/login", "/api/v1/auth/logout"}));
    EXPECT_EQ(FakeCloud::headers(requests[1], "Authorization"), kIssuedBearer);
}

TEST_F(KorvelKeyring, ASignOutThatCannotReachTheKeyringFailsAndKeepsTheAccount) {
    start();
    ASSERT_EQ(run({"cloud", "login", "ada"}, "secret\n").exitCode, 0);
    const KorvelRun logout = withoutKeyring({"cloud", "logout"});
    EXPECT_EQ(logout.errors, kRemove);
    EXPECT_EQ(logout.output, "");
    EXPECT_EQ(logout.exitCode, 1);
    EXPECT_EQ(targets(), std::vector<std::string>{"/api/v1/auth/login"});

    // Requests still count an unreachable keyring as holding no token.
    EXPECT_EQ(withoutKeyring({"cloud", "whoami"}).errors, "korvel: Sign in to Korvel Cloud first\n");
    const KorvelRun whoami = run({"cloud", "whoami"});
    EXPECT_EQ(whoami.output, "ada@example.com\n");
    EXPECT_EQ(whoami.exitCode, 0);
}

// After a reboot the keyring is read from disk but stays locked: the account is neither used
// nor taken for signed out, and nothing is sent.
TEST_F(KorvelKeyring, ALockedKeyringFailsEveryCommandAndTheSignOut) {
    start();
    const std::string data = (root / "keyring-data").string();
    EXPECT_EQ(inOwnKeyring({"--data", data}, "echo secret | \"$1\" cloud login ada 2>&1"),
              "Signed in to Korvel Cloud.\n");
    const std::string script =
        "for command in whoami projects logout; do \"$1\" cloud \"$command\" 2>&1; echo \"exit $?\"; done";
    EXPECT_EQ(inOwnKeyring({"--data", data, "--locked"}, script),
              kRead + "exit 1\n" + kRead + "exit 1\n" + kRead + "exit 1\n");
    EXPECT_EQ(targets(), std::vector<std::string>{"/api/v1/auth/login"});
}

}  // namespace
}  // namespace korvel::testing
