// korvel cloud's server choice, account and Cloud project list commands, in text and JSON, and
// the command-line refusals of every sub-command, against the fake Cloud server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/korvel_cloud.h"
#include "tests/support/editor_runs.h"
#include "tests/support/folder_snapshot.h"

namespace korvel::testing {
namespace {

// Given to the fake server as the account's token and to korvel through the environment; the two
// must match for a signed-in run.
constexpr const char* kToken = "cli-token.AZaz09";
// Lower case matters: the refusal test uses the same UUID in upper case and expects it to be
// rejected.
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
constexpr const char* kAda = "00000000-0000-4000-8000-00000000ada0";
constexpr const char* kBob = "00000000-0000-4000-8000-000000000b0b";

// Runs korvel's account commands against a fake server whose state each test chooses:
// startSignedIn() for a known account with one project, start() for a server without a token in
// the environment, or neither when the server choice itself is tested.
class KorvelCloudAccount : public KorvelCloud {
protected:
    // Ada, signed in through KORVEL_CLOUD_TOKEN, owns Game; Bob, without names, may edit it.
    void startSignedIn() {
        // Bob has no displayName and a username that is a number, which stands for server data of
        // the wrong type; the listing must treat both as absent.
        Json state = cloudAccountState(
            Json{{"id", kGame},
                 {"name", "Game"},
                 {"role", "owner"},
                 {"revision", 6},
                 {"published", 2},
                 {"members",
                  Json::Array{Json{{"id", kAda}, {"role", "owner"}, {"username", "ada"}, {"displayName", "Ada L"}},
                              Json{{"id", kBob}, {"role", "editor"}, {"username", 7}}}}},
            kToken);
        // The account record is separate from the project's member entry. Only its username is set
        // here, which is why whoami reports a null displayName although the member list says "Ada
        // L".
        state.at("users").asArray().at(0).member("username") = "ada";
        start(state);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    }

    // Holds for successful runs only: exact output, nothing on stderr, exit code 0. The arguments
    // need at least two entries, because at(1) labels a failure with the sub-command and throws if
    // it is absent.
    void expectResult(const std::vector<std::string>& arguments, const std::string& output) {
        SCOPED_TRACE(arguments.at(1));
        const KorvelRun result = run(arguments);
        EXPECT_EQ(result.output, output);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitCode, 0);
    }
};

TEST_F(KorvelCloudAccount, TheServerIsShownChosenAndResetToTheDefault) {
    // No server is started here, so KORVEL_CLOUD_URL stays unset and the built-in default and the
    // stored choice can be seen.
    const std::string fallback = KORVEL_CLOUD_DEFAULT_ORIGIN_FOR_TESTS;
    expectResult({"cloud", "server"}, fallback + "\n");
    // The address is stored in normal form: host in lower case, the default https port 443 and the
    // trailing slash dropped.
    expectResult({"cloud", "server", "https://Cloud.Example.test:443/"}, "https://cloud.example.test\n");
    // A separate run reads the choice back, which proves it was saved and not just echoed.
    expectResult({"cloud", "server"}, "https://cloud.example.test\n");
    expectResult({"cloud", "server", "--default"}, fallback + "\n");
    expectResult({"cloud", "server"}, fallback + "\n");
}

TEST_F(KorvelCloudAccount, TheEnvironmentsServerAndTokenCannotBeChangedFromTheCommandLine) {
    startSignedIn();
    // The environment wins over a stored choice, so accepting the command would have no visible
    // effect; it is refused with exit code 1 and says which variable to unset.
    const KorvelRun server = run({"cloud", "server", "https://other.example.test"});
    EXPECT_EQ(server.errors, "korvel: Unset KORVEL_CLOUD_URL before changing the server\n");
    EXPECT_EQ(server.exitCode, 1);
    const KorvelRun logout = run({"cloud", "logout"});
    EXPECT_EQ(logout.errors, "korvel: Unset KORVEL_CLOUD_TOKEN before signing out\n");
    EXPECT_EQ(logout.exitCode, 1);
    // Both refusals left the session working.
    expectResult({"cloud", "whoami"}, "ada@example.com\n");
}

TEST_F(KorvelCloudAccount, TheAccountItsProjectsAndMembersPrintAsTextAndJson) {
    startSignedIn();
    const std::string game = kGame;
    expectResult({"cloud", "whoami"}, "ada@example.com\n");
    expectResult({"cloud", "whoami", "--json"}, std::string(R"({"displayName":null,"email":"ada@example.com","id":")") +
                                                    kAda + R"(","username":"ada"})" + "\n");
    expectResult({"cloud", "projects"}, game + " | Game | owner | draft 6 | published 2\n");
    expectResult({"cloud", "projects", "--json"},
                 R"([{"id":")" + game + R"(","name":"Game","published":2,"revision":6,"role":"owner"}])" + "\n");
    // Bob's unusable names leave empty columns, so the separators stay in place and the line still
    // has four fields.
    expectResult({"cloud", "members", kGame},
                 std::string(kAda) + " | owner | ada | Ada L\n" + kBob + " | editor |  | \n");
    // In JSON the same two values are null, which keeps them apart from an empty name.
    expectResult({"cloud", "members", "--json", kGame},
                 std::string(R"([{"displayName":"Ada L","id":")") + kAda +
                     R"(","role":"owner","username":"ada"},{"displayName":null,"id":")" + kBob +
                     R"(","role":"editor","username":null}])" + "\n");
}

TEST_F(KorvelCloudAccount, CreatedProjectsPrintTheirIdOrRecord) {
    startSignedIn();
    const KorvelRun text = run({"cloud", "create", "Moon"});
    // Stops the test here on failure, since the output is cut up and parsed below.
    ASSERT_EQ(text.exitCode, 0) << text.errors;
    const KorvelRun json = run({"cloud", "create", "Sun", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.errors;
    const Json record = Json::parse(json.output);
    EXPECT_EQ(record.at("name").asString(), "Sun");
    // The text form prints the new id and a newline; the first 36 characters are the UUID alone.
    // New projects follow Game in order of creation and start at draft 0, published 0.
    expectResult({"cloud", "projects"}, std::string(kGame) + " | Game | owner | draft 6 | published 2\n" +
                                            text.output.substr(0, 36) + " | Moon | owner | draft 0 | published 0\n" +
                                            record.at("id").asString() + " | Sun | owner | draft 0 | published 0\n");
}

TEST_F(KorvelCloudAccount, SignedOutCommandsAskForASignIn) {
    start();
    for (const char* word : {"whoami", "projects"}) {
        const KorvelRun result = run({"cloud", word});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errors, "korvel: Sign in to Korvel Cloud first\n");
    }
    // The project id is valid, so the missing sign-in is the only reason left to refuse.
    EXPECT_EQ(run({"cloud", "members", kGame}).errors, "korvel: Sign in to Korvel Cloud first\n");
    // The refusal is decided locally: without a session the server is not contacted.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(KorvelCloudAccount, LogoutSignsOutOfTheStoredSession) {
    start();
    // The password arrives on standard input. No token is in the environment, so the whoami that
    // follows can succeed only through the session stored by this login.
    ASSERT_EQ(run({"cloud", "login", "ada"}, "secret\n").exitCode, 0);
    expectResult({"cloud", "whoami"}, "ada@example.com\n");
    expectResult({"cloud", "logout"}, "Signed out of Korvel Cloud.\n");
    EXPECT_EQ(run({"cloud", "whoami"}).errors, "korvel: Sign in to Korvel Cloud first\n");
}

TEST_F(KorvelCloudAccount, RefusedCommandsSayWhyAndChangeNothing) {
    startSignedIn();
    const std::string usage = ". Run 'korvel help' for usage.\n";
    // One refused command line, the message without its "korvel: " prefix, and the expected exit
    // code, which also decides whether the usage hint follows.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
        int exitCode;
    };
    const std::string upper = "0123ABCD-4567-89EF-0123-456789ABCDEF";
    // Code 2 marks a refused command line and brings the usage hint; members with a bad UUID ends
    // with 1 and no hint. An option placed before the sub-command is taken for the sub-command, so
    // "--json whoami" is an unknown command.
    const std::vector<Case> cases = {
        {{"cloud"}, "Expected a subcommand", 2},
        {{"cloud", "Whoami"}, "Unknown cloud command", 2},
        {{"cloud", "server", "--default", "https://a.test"}, "Missing or unexpected argument", 2},
        {{"cloud", "server", "https://a.test", "https://b.test"}, "Missing or unexpected argument", 2},
        {{"cloud", "whoami", "me"}, "Missing or unexpected argument", 2},
        {{"cloud", "whoami", "--json", "--json"}, "Missing or unexpected argument", 2},
        {{"cloud", "--json", "whoami"}, "Unknown cloud command", 2},
        {{"cloud", "login"}, "Missing or unexpected argument", 2},
        {{"cloud", "logout", "ada"}, "Missing or unexpected argument", 2},
        {{"cloud", "create"}, "Missing or unexpected argument", 2},
        {{"cloud", "members", upper}, "Expected a cloud project UUID", 1},
        {{"cloud", "checkout", upper, "Copy"}, "Expected a cloud project UUID", 2},
        {{"cloud", "upload", upper, "Game"}, "Expected a cloud project UUID", 2},
        {{"cloud", "connect", "Game", "--id", upper}, "Choose --id UUID or --name NAME", 2},
        {{"cloud", "connect", "Game", "--id", kGame, "--name", "Other"}, "Choose --id UUID or --name NAME", 2},
        {{"cloud", "disconnect", "Game", "--id", "game"}, "Choose --id UUID or --name NAME", 2},
        {{"cloud", "connect", "Game", "--id"}, "Expected a value for --id", 2},
        {{"cloud", "save"}, "Missing or unexpected argument", 2},
        {{"cloud", "pull", "Game", "Other"}, "Missing or unexpected argument", 2},
        {{"cloud", "publish", "--json"}, "Expected a positional argument", 2},
        {{"cloud", "checkout", kGame, "Copy", "--revision", "1", "--revision", "2"}, "Duplicate option --revision", 2},
    };
    // Zero, signs, trailing letters and leading blanks are all refused. 2147483648 is one more
    // than a 32-bit int can hold, and the last value does not fit in 64 bits either.
    for (const char* revision : {"0", "-3", "+3", "5x", " 5", "2147483648", "99999999999999999999"}) {
        const KorvelRun result = run({"cloud", "checkout", kGame, "Copy", "--revision", revision});
        EXPECT_EQ(result.errors, "korvel: Expected a positive revision number" + usage) << revision;
        EXPECT_EQ(result.exitCode, 2) << revision;
    }
    // Taken after the loop above, so that the scratch files of a run already exist; before.at()
    // below would throw without them.
    const FolderSnapshot before = snapshotFolder(root);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.back());
        const KorvelRun result = run(test.arguments);
        EXPECT_EQ(result.errors, "korvel: " + test.message + (test.exitCode == 2 ? usage : "\n"));
        EXPECT_EQ(result.exitCode, test.exitCode);
        EXPECT_EQ(result.output, "");
    }
    FolderSnapshot after = snapshotFolder(root);
    // These three files belong to the test's own runs and change with them, so their earlier state
    // is put back before the folders are compared.
    for (const char* scratch : {"run.in", "run.out", "run.err"}) after[scratch] = before.at(scratch);
    EXPECT_EQ(after, before);
    // Covers the revision loop as well: none of the refused commands reached the server, although
    // a valid token was set.
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace korvel::testing
