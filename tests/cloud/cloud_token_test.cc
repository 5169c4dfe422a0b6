/*
 * Checks the rule for what a session token may contain, then how tokens are saved, loaded and
 * chosen for a server. The in-process tests use a fresh server name for each entry, so they can
 * share one keyring without seeing each other's tokens. Cases that need a missing, locked or
 * relocated keyring run the token_store tool in a separate process and compare its printed output.
 * A recurring distinction is between having no token, which reads as an empty string or "none",
 * and being unable to read one, which is an error.
 */
#include "cloud/cloud_token.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "core/launch.h"
#include "platform/keyring.h"
#include "tests/support/child_process.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/keyring_home.h"
#include "tests/support/own_keyring.h"

using korvel::cloud::Endpoint;
using korvel::testing::failureOf;

namespace {

const std::string kInvalidToken = "Invalid Korvel Cloud session token";

class CloudToken : public korvel::testing::KeyringHome {
protected:
    // Writes a keyring entry for the server as another program could, bypassing the token rule.
    static void storeRaw(const Endpoint& server, const std::string& secret) {
        ASSERT_FALSE(korvel::platform::storeSecret({"dev.korvel.Cloud.Session", "origin", server.origin},
                                                   korvel::cloud::credentialTarget(server), secret));
    }

    // The output of `script`, run by sh with token_store as $1 on a keyring of its own.
    std::string inOwnKeyring(const std::vector<std::string>& options, const std::string& script) const {
        return korvel::testing::inOwnKeyring(root, options, script, korvel::testing::toolPath("token_store"));
    }
};

}  // namespace

TEST(SessionTokenRule, AcceptsOnlyTheTokenAlphabetWithinItsLength) {
    // Both ends of the length range appear: 1 and 2560 bytes pass, 0 and 2561 do not. The row with
    // a NUL gives its length of 8 explicitly; without it the string would stop at "nul", which is
    // a valid token.
    struct Case {
        std::string token;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {"a", true},
        {std::string(2560, 'x'), true},
        {std::string(2561, 'x'), false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~+/=", true},
        {"==leading=and=inner=", true},
        {"with space", false},
        {"tab\there", false},
        {"line\nfeed", false},
        {std::string("nul\0byte", 8), false},
        {"percent%20", false},
        {"colon:", false},
        {"caf\xc3\xa9", false},
        {"quote\"", false},
    };
    for (const Case& c : cases) {
        // The printed token is cut to 40 characters so that a failing 2560-byte row stays
        // readable.
        EXPECT_EQ(korvel::cloud::isSessionToken(c.token), c.valid) << c.token.substr(0, 40);
        // The throwing check must agree with the boolean one on each row, so callers can use
        // either.
        EXPECT_EQ(failureOf([&] { korvel::cloud::checkSessionToken(c.token); }),
                  c.valid ? korvel::testing::kNoFailure : kInvalidToken);
    }
}

TEST(CredentialTarget, NamesTheServerOrigin) {
    // Scheme and host are lowercased and the trailing slash is dropped while the port stays, so
    // different spellings of one server address lead to the same keyring entry.
    EXPECT_EQ(korvel::cloud::credentialTarget(korvel::cloud::parseServerUrl("HTTP://LocalHost:8080/")),
              "Korvel/Cloud/http://localhost:8080");
}

TEST_F(CloudToken, EachServerKeepsItsOwnTokenAndASaveReplacesIt) {
    const Endpoint first = uniqueServer();
    const Endpoint second = uniqueServer();
    // A server without an entry reads as an empty token and not as an error.
    EXPECT_EQ(korvel::cloud::loadToken(first), "");

    korvel::cloud::saveToken(first, "first-token");
    korvel::cloud::saveToken(second, "second-token");
    EXPECT_EQ(korvel::cloud::loadToken(first), "first-token");
    EXPECT_EQ(korvel::cloud::loadToken(second), "second-token");

    korvel::cloud::saveToken(first, "replaced~token=");
    EXPECT_EQ(korvel::cloud::loadToken(first), "replaced~token=");
    // Replacing the first server's token must not touch the second's entry.
    EXPECT_EQ(korvel::cloud::loadToken(second), "second-token");
}

TEST_F(CloudToken, InvalidTokensAreNeverSaved) {
    const Endpoint server = uniqueServer();
    // A good token is stored first, to show that a refused save leaves the existing entry as it
    // was.
    korvel::cloud::saveToken(server, "kept");
    for (const std::string& token : {std::string(), std::string(2561, 'a'), std::string("a b")}) {
        EXPECT_EQ(failureOf([&] { korvel::cloud::saveToken(server, token); }), kInvalidToken);
    }
    EXPECT_EQ(korvel::cloud::loadToken(server), "kept");
}

TEST_F(CloudToken, SavedEntriesOutsideTheRuleAreRefused) {
    struct Case {
        std::string secret;
        std::string failure;
    };
    // An entry that exists but is empty is an error, unlike a missing entry, which loads as an
    // empty string. The 2561-byte secret gets its own message, separate from the one for bad
    // characters, and 2560 bytes still load.
    const Case cases[] = {
        {"", kInvalidToken},
        {"has space", kInvalidToken},
        {std::string(2561, 'a'), "Invalid saved Korvel Cloud credential"},
        {std::string(2560, 'a'), korvel::testing::kNoFailure},
    };
    for (const Case& c : cases) {
        // A new server per row keeps one row's bad entry from being read by the next.
        const Endpoint server = uniqueServer();
        storeRaw(server, c.secret);
        EXPECT_EQ(failureOf([&] { korvel::cloud::loadToken(server); }), c.failure) << c.secret.size();
    }
}

TEST_F(CloudToken, TheEnvironmentTokenWinsOnlyForTheDefaultOrANamedServer) {
    const Endpoint stored = uniqueServer();
    korvel::cloud::saveToken(stored, "stored-token");
    EXPECT_EQ(korvel::cloud::sessionToken(stored), "stored-token");

    ::setenv("KORVEL_CLOUD_TOKEN", "env-token", 1);
    // The environment token is not sent to a server that was never named alongside it. The call
    // fails outright and does not fall back to the stored token, even though there is one.
    EXPECT_EQ(failureOf([&] { korvel::cloud::sessionToken(stored); }),
              "Set KORVEL_CLOUD_URL when using KORVEL_CLOUD_TOKEN with a custom server");
    const Endpoint fallback = korvel::cloud::parseServerUrl(KORVEL_CLOUD_DEFAULT_ORIGIN_FOR_TESTS);
    // The default server needs no naming, so the environment token applies to it directly.
    EXPECT_EQ(korvel::cloud::sessionToken(fallback), "env-token");

    ::setenv("KORVEL_CLOUD_URL", stored.origin.c_str(), 1);
    // Naming the server in KORVEL_CLOUD_URL lifts the refusal, and the environment token then wins
    // over the stored one.
    EXPECT_EQ(korvel::cloud::sessionToken(stored), "env-token");
    EXPECT_EQ(korvel::cloud::currentToken(stored.origin), "env-token");

    ::setenv("KORVEL_CLOUD_TOKEN", "bad,token", 1);
    // A malformed environment token is an error too; the valid stored token is not used in its
    // place.
    EXPECT_EQ(failureOf([&] { korvel::cloud::sessionToken(stored); }), kInvalidToken);
}

TEST_F(CloudToken, TheCurrentTokenFollowsTheServerSetting) {
    const Endpoint first = uniqueServer();
    const Endpoint second = uniqueServer();
    korvel::cloud::saveToken(first, "first-token");
    korvel::cloud::saveToken(second, "second-token");
    korvel::cloud::setServer(first.origin);
    // The empty argument means no particular server is expected, so the call follows whichever one
    // is set.
    EXPECT_EQ(korvel::cloud::currentToken(""), "first-token");
    korvel::cloud::setServer(second.origin);
    EXPECT_EQ(korvel::cloud::currentToken(""), "second-token");
    // A caller that still names the first server gets an error, not the second server's token.
    // This covers a setting that changes halfway through an operation.
    EXPECT_EQ(failureOf([&] { korvel::cloud::currentToken(first.origin); }),
              "Korvel Cloud server changed. Retry the operation.");
}

// Without a reachable keyring there is no token, and a save fails without leaving the token
// anywhere else (no file in the home folders).
TEST_F(CloudToken, WithoutAReachableKeyringNothingIsStoredAnywhere) {
    const Endpoint server = uniqueServer();
    // This is the child's environment: home, data and runtime folders all lie under root, so a
    // token written to any of them would show in the snapshot. The bus address names a socket that
    // does not exist.
    const std::vector<std::string> environment = {
        "HOME=" + (root / "home").string(),
        "XDG_DATA_HOME=" + (root / "data").string(),
        "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
        "KORVEL_CLOUD_URL=" + server.origin,
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "runtime/no-bus").string(),
        "PATH=/usr/bin:/bin",
    };
    // Taken before the first run and compared after both, so it covers loading as well as saving.
    const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(root);
    const auto run = [&](const char* mode) {
        return korvel::runCaptured({korvel::testing::toolPath("token_store"), root, {mode}},
                                   korvel::CaptureStream::Output, 4096, environment, 60000);
    };
    const korvel::ProcessOutput saved = run("save");
    EXPECT_EQ(saved.output, "Cannot save Korvel Cloud access in the system keyring\n");
    EXPECT_EQ(saved.exitCode, 1);
    // An unreachable keyring reads as signed out, whereas a locked one is reported as an error in
    // the tests below.
    EXPECT_EQ(run("load").output, "none\n");
    EXPECT_EQ(korvel::testing::snapshotFolder(root), before);
    // Looks in this process's own keyring as well, in case the child had reached it in spite of
    // its environment.
    EXPECT_EQ(korvel::cloud::loadToken(server), "");
}

// Background jobs read and write tokens from several threads at once.
TEST_F(CloudToken, ThreadsKeepTheirServersTokensApart) {
    std::vector<Endpoint> servers;
    for (int i = 0; i < 8; ++i) servers.push_back(uniqueServer());
    // One slot per thread, sized before the threads start, so they can write without a lock. An
    // empty string means success.
    std::vector<std::string> failures(servers.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        threads.emplace_back([&, i] {
            // Stops at the first mismatch, which keeps that message from being overwritten by a
            // later round.
            for (int round = 0; round < 10 && failures[i].empty(); ++round) {
                // The value carries both thread and round, such as "t3.7", so a mismatch shows
                // whether the token came from another server or from an earlier round.
                const std::string token = "t" + std::to_string(i) + "." + std::to_string(round);
                korvel::cloud::saveToken(servers[i], token);
                const std::string loaded = korvel::cloud::loadToken(servers[i]);
                if (loaded != token) failures[i] = loaded + " instead of " + token;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// A locked keyring (it would need a prompt that cannot be shown) refuses rather than looking
// signed out. The keyring is locked in a private one of its own, so other tests keep theirs.
TEST_F(CloudToken, ALockedKeyringIsReportedNotTakenForSignedOut) {
    // The first save creates an entry to be locked, and its output is discarded. The Lock call
    // then closes the login collection, and only the load and save after it are compared. All of
    // this must happen in one script, since the lock belongs to the keyring service running for
    // it.
    const std::string script =
        "export KORVEL_CLOUD_URL=https://locked.test; \"$1\" save >/dev/null; "
        "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
        "--method org.freedesktop.Secret.Service.Lock \"[objectpath '/org/freedesktop/secrets/collection/login']\" "
        ">/dev/null; \"$1\" load; \"$1\" save";
    EXPECT_EQ(inOwnKeyring({}, script),
              "Cannot read Korvel Cloud access in the system keyring\n"
              "Cannot save Korvel Cloud access in the system keyring\n");
}

// After a reboot or in a new session the keyring's collection is read from disk but stays
// locked, its items' attributes hidden; with no desktop session nothing can unlock it. Such an
// item is refused too, while another server's token still reads as absent.
TEST_F(CloudToken, AKeyringLockedSinceItStartedIsReportedNotTakenForSignedOut) {
    const std::string data = (root / "keyring-data").string();
    // The first run only fills the data folder. The second starts a new keyring on the same
    // folder, which stands in for the reboot.
    EXPECT_EQ(inOwnKeyring({"--data", data}, "KORVEL_CLOUD_URL=https://locked.test \"$1\" save"), "saved\n");
    // The URL placed before the last command applies to that command alone. Its "none" shows that
    // a locked keyring does not turn every lookup into an error, only one for a server that has an
    // entry.
    EXPECT_EQ(inOwnKeyring({"--data", data, "--locked"},
                           "export KORVEL_CLOUD_URL=https://locked.test; \"$1\" load; \"$1\" save; "
                           "KORVEL_CLOUD_URL=https://other.test \"$1\" load"),
              "Cannot read Korvel Cloud access in the system keyring\n"
              "Cannot save Korvel Cloud access in the system keyring\n"
              "none\n");
}

// Agents start the programs with a short fixed environment that names no session bus (and no
// runtime folder); the user's own bus is found where the user's session keeps it instead.
TEST_F(CloudToken, TheUsersSessionBusIsFoundWhenNoneIsNamed) {
    // The folder given to the tool is the one where the bus was placed, and the save and first
    // load find it there. The last load gets no folder and prints "none", which shows that the
    // earlier success came from that folder and not from some other bus.
    const std::string script =
        "unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR; export KORVEL_CLOUD_URL=https://agent.test; "
        "\"$1\" save \"$PWD/user\"; \"$1\" load \"$PWD/user\"; \"$1\" load";
    EXPECT_EQ(inOwnKeyring({"--bus-folder", (root / "user").string()}, script), "saved\nKorvel-test-token\nnone\n");
}
