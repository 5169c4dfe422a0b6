// The Cloud tools and hub_open of a link through the dispatch entry, against the fake Cloud
// server, the fake editor and a fake zenity.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/missing_version.h"
#include "tests/mcp/hub_tool_fixture.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/project_folder.h"
#include "tests/support/test_keyring.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;
using Args = std::vector<std::string>;

// The fake server's account and the environment both get this token, so the tools count as signed
// in until a test unsets the variable.
constexpr const char* kToken = "mcp-token.AZaz09";
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
// A second id that the fake server's account does not list, used for a newly made project and for
// a mismatch.
constexpr const char* kOther = "fedcba98-7654-3210-fedc-ba9876543210";

// The whole answer of a failed tool call. Tests compare it for equality, so an additional key in
// the answer would fail them as well.
Json failure(const std::string& error, const std::string& kind) { return Json{{"error", error}, {"kind", kind}}; }

// Gives each test a fake Cloud server with one account and one project, and points the tools to it
// through the environment. Tests add fake editors with addEngine, make a tool call, and then
// compare both the answer and the command lines the editors were started with.
class CloudTools : public korvel::testing::HubToolTest {
protected:
    void SetUp() override {
        HubToolTest::SetUp();
        korvel::testing::requirePrivateKeyring();
        // The member has an email address so that a test can show that it is left out of the
        // answers.
        const Json member{{"id", "00000000-0000-4000-8000-0000000000b0"},
                          {"role", "editor"},
                          {"username", "bo"},
                          {"email", "bo@example.com"}};
        const Json project{{"id", kGame},
                           {"name", "Game"},
                           {"role", "owner"},
                           {"revision", 5},
                           {"members", Json::Array{member}},
                           {"manifest", Json{{"engine", "1.4.0"}, {"revision", 5}, {"viewer", false}}}};
        // The names are set on the account's first user, which cloud_whoami is expected to report.
        Json state = korvel::testing::cloudAccountState(project, kToken);
        state.at("users").asArray()[0].member("displayName") = "Ada L";
        state.at("users").asArray()[0].member("username") = "ada";
        // The server has to run before the variables are set, because its origin is known only
        // then.
        server.emplace(root / "cloud", nullptr, korvel::testing::CloudRules{}, state);
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    }
    // Environment variables belong to the process and would reach the tests that run after this
    // one.
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_URL");
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        HubToolTest::TearDown();
    }

    // A local project connected to kGame on this server at draft 4.
    fs::path connectedProject(const std::string& name) {
        const fs::path manifest = korvel::testing::writeProject(root / name, name, 3, "1.4.0");
        // The marker is what links the folder to the Cloud project. It carries this server's
        // origin, which differs from one server to the next.
        korvel::testing::writeMarker(root / name, korvel::testing::cloudMarker(kGame, 4, 0, false, server->origin()));
        return manifest;
    }

    // Optional because it can be built only in SetUp, once the root folder exists.
    std::optional<korvel::testing::FakeCloud> server;
};

TEST_F(CloudTools, TheAccountItsProjectsAndMembersLeaveWithoutEmailAddresses) {
    // Comparing the whole object shows that no email key is present, which looking up single keys
    // would not.
    EXPECT_EQ(
        call("cloud_whoami"),
        (Json{{"user",
               Json{{"displayName", "Ada L"}, {"id", "00000000-0000-4000-8000-00000000ada0"}, {"username", "ada"}}}}));
    const Json projects = call("cloud_projects");
    ASSERT_EQ(projects.at("projects").asArray().size(), 1u);
    EXPECT_EQ(projects.at("projects").asArray()[0].at("id").asString(), kGame);
    // The server's member has no displayName; the answer says so with a null instead of dropping
    // the key. The email it does have is gone.
    EXPECT_EQ(call("cloud_members", Json{{"id", kGame}}),
              (Json{{"members", Json::Array{Json{{"displayName", nullptr},
                                                 {"id", "00000000-0000-4000-8000-0000000000b0"},
                                                 {"role", "editor"},
                                                 {"username", "bo"}}}}}));
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    // A missing token is answered as an ordinary failure object and not thrown.
    EXPECT_EQ(call("cloud_whoami"), failure("Sign in to Korvel Cloud first", "hub"));
}

TEST_F(CloudTools, ACheckoutIsAnsweredAsTheNewWorkingCopy) {
    // The "cloud" entry in the script makes the fake editor carry out Cloud commands; the work of
    // a checkout is the editor's, started by the tool.
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    const Json copy = call("cloud_checkout", Json{{"id", kGame}, {"directory", (root / "Copy").string()}});
    // The file takes its name from the Cloud project "Game", while the folder is the one the
    // caller asked for.
    EXPECT_EQ(copy.at("project").at("file").asString(), (root / "Copy" / "Game.korvelproj").string());
    EXPECT_EQ(copy.at("project").at("cloudId").asString(), kGame);
    EXPECT_EQ(runs(),
              (std::vector<korvel::testing::EditorRun>{
                  {"1.4.0", {"--cloud-checkout", kGame, (root / "Copy").string(), "--origin", server->origin()}}}));
}

TEST_F(CloudTools, ACheckoutWithoutTheDraftsEngineIsThrownOnForTheSession) {
    // The draft's manifest asks for 1.4.0 and just 1.2.0 is installed, so no installed editor
    // fits.
    addEngine("1.2.0", Json{{"cloud", Json::Object{}}});
    // Unlike the failures that come back as an answer, this one leaves call as an exception that
    // carries the wanted version.
    try {
        call("cloud_checkout", Json{{"id", kGame}, {"directory", (root / "Copy").string()}});
        ADD_FAILURE() << "no missing version";
    } catch (const hub::MissingVersion& missing) {
        EXPECT_EQ(missing.version, "1.4.0");
    }
    EXPECT_TRUE(runs().empty());
    // The refusal comes before anything is written, so the same checkout can be repeated once the
    // version is there.
    EXPECT_FALSE(fs::exists(root / "Copy"));
}

TEST_F(CloudTools, ConnectingANewCloudProjectAnswersTheLinkedProject) {
    // newId is the id the fake editor gives to the project it creates. It differs from kGame, so
    // the id in the answer must come from this connection.
    addEngine("1.4.0", Json{{"cloud", Json{{"newId", kOther}}}});
    const fs::path orbit = korvel::testing::writeProject(root / "Orbit", "Orbit", 3, "1.4.0");
    const Json connected = call("cloud_connect", Json{{"project", orbit.string()}, {"name", "Orbit Cloud"}});
    EXPECT_EQ(connected.at("project").at("cloudId").asString(), kOther);
    EXPECT_EQ(runs().back().second,
              (Args{"--cloud-connect-new", "Orbit Cloud", orbit.string(), "--origin", server->origin()}));
}

TEST_F(CloudTools, DisconnectingAnotherIdIsAConflictThatRunsNothing) {
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    const fs::path orbit = connectedProject("Orbit");
    // The caller names the link it believes is current. The folder is linked to kGame, so naming
    // kOther means the caller's view is out of date.
    EXPECT_EQ(call("cloud_disconnect", Json{{"project", orbit.string()}, {"id", kOther}}),
              failure("The Cloud link changed. Review the current cloudId before retrying.", "conflict"));
    EXPECT_TRUE(runs().empty());
    // The marker file is still there, so the refused call left the link intact.
    EXPECT_TRUE(fs::exists(root / "Orbit" / ".korvel" / "project.remote.json"));

    const Json detached = call("cloud_disconnect", Json{{"project", orbit.string()}, {"id", kGame}});
    EXPECT_EQ(detached.at("project").at("cloudId").asString(), "");
    // One run in total: the accepted call made it, and the conflict before it made none.
    EXPECT_EQ(runs(),
              (std::vector<korvel::testing::EditorRun>{{"1.4.0", {"--cloud-disconnect", kGame, orbit.string()}}}));
}

TEST_F(CloudTools, ChangesToTheActiveWorkspacesProjectAreRefused) {
    // The revision is the one the fake editor reaches with a pull. It is above the draft 4 of the
    // local marker, so a later answer of 6 shows that the pull took place.
    addEngine("1.4.0", Json{{"cloud", Json{{"revision", 6}}}});
    const fs::path orbit = connectedProject("Orbit");
    // The workspace may name its project by another spelling of the same folder.
    fs::create_directories(root / "links");
    fs::create_directory_symlink(root / "Orbit", root / "links" / "Orbit");
    const Json refused =
        failure("Call workspace_disconnect and close the editor for this project first.", "workspace_active");
    // The second path goes through the symbolic link. Comparing paths as text would take it for
    // another project and let the changes through.
    for (const fs::path& active : {orbit, root / "links" / "Orbit" / "Game.korvelproj"}) {
        SCOPED_TRACE(active);
        EXPECT_EQ(call("cloud_pull", Json{{"project", orbit.string()}}, active), refused);
        EXPECT_EQ(call("cloud_disconnect", Json{{"project", orbit.string()}, {"id", kGame}}, active), refused);
        EXPECT_EQ(call("cloud_connect", Json{{"project", orbit.string()}}, active), refused);
    }
    EXPECT_TRUE(runs().empty());
    // The refusal is decided locally, before the Cloud is asked for anything.
    EXPECT_TRUE(server->requests().empty());

    // Another project's workspace, or a workspace file that is gone, lets the pull run.
    const fs::path other = korvel::testing::writeProject(root / "Other", "Other");
    EXPECT_EQ(call("cloud_pull", Json{{"project", orbit.string()}}, other).at("project").at("revision"), Json(6));
    EXPECT_EQ(call("cloud_pull", Json{{"project", orbit.string()}}, root / "Gone" / "Game.korvelproj")
                  .at("project")
                  .at("revision"),
              Json(6));
    // An empty path means that no workspace is active.
    EXPECT_EQ(call("cloud_pull", Json{{"project", orbit.string()}}, {}).at("project").at("revision"), Json(6));
    // Three pulls were allowed, and the six refused calls added no run.
    EXPECT_EQ(runs().size(), 3u);
}

// Standard input replaced by a pipe holding a "yes", to show that nothing reads it.
class PipedInput {
public:
    // Puts the read end of a filled pipe in place of descriptor 0. The copy made by dup2 does not
    // inherit the close-on-exec flag, so child programs get this input too and would be caught
    // reading it.
    PipedInput() {
        saved_ = ::dup(0);
        int ends[2];
        if (saved_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("Cannot make a pipe");
        if (::write(ends[1], "yes\n", 4) != 4) throw std::runtime_error("Cannot fill the pipe");
        ::dup2(ends[0], 0);
        ::close(ends[0]);
        // The write end stays open so that the input does not come to its end during the test.
        writer_ = ends[1];
    }
    // Gives the process its former standard input back, so later tests are not left with the pipe.
    ~PipedInput() {
        ::dup2(saved_, 0);
        ::close(saved_);
        ::close(writer_);
    }
    // The number of bytes still waiting in the pipe: 4 while "yes\n" is untouched, and -1 if the
    // count cannot be had.
    int unread() const {
        int count = -1;
        ::ioctl(0, FIONREAD, &count);
        return count;
    }

private:
    int saved_ = -1;
    int writer_ = -1;
};

TEST_F(CloudTools, ALinkIsOpenedOnlyWhenTheUserAnswersInADialog) {
    addEngine("1.4.0", Json{{"cloud", Json::Object{}}});
    const std::string link = std::string("korvel-project://cloud/") + kGame;
    const Json cancelled = failure("Opening the project link was cancelled", "cancelled");
    // Standard input is the agent's channel: whatever happens, nothing of it is read.
    PipedInput input;
    korvel::testing::FakeZenity zenity(root / "zenity");
    // No display: there is no way to ask, which the answer says instead of taking it for one.
    ::unsetenv("DISPLAY");
    // The failure differs from a cancelled one, so the caller can tell that nobody was asked.
    EXPECT_EQ(call("hub_open", Json{{"project", link}}), failure("Cannot show the file picker", "hub"));
    EXPECT_TRUE(zenity.runs().empty());
    EXPECT_EQ(input.unread(), 4);
    ::setenv("DISPLAY", ":77", 1);
    // Exit code 1 from the dialog means that the user declined, so no editor may be started.
    zenity.answer(1);
    EXPECT_EQ(call("hub_open", Json{{"project", link}}), cancelled);
    EXPECT_EQ(zenity.runs().size(), 1u);
    EXPECT_TRUE(runs().empty());

    // The dialog prints the chosen folder followed by a newline. The newline must be cut off, or
    // the paths expected below would not match.
    zenity.answer(0, Json((root / "Picked").string() + "\n").dump());
    const Json opened = call("hub_open", Json{{"project", link}});
    EXPECT_EQ(opened.at("project").at("file").asString(), (root / "Picked" / "Game.korvelproj").string());
    const auto done = runsOnce(2);
    ASSERT_EQ(done.size(), 2u);
    // The order matters: the checkout creates the project file that the second run then opens.
    EXPECT_EQ(done[0].second.at(0), "--cloud-checkout");
    EXPECT_EQ(done[1].second.back(), (root / "Picked" / "Game.korvelproj").string());
    EXPECT_EQ(input.unread(), 4);
}

TEST_F(CloudTools, AGitLinkTheEditorCancelsOpensNothing) {
    const std::string link = "korvel-project://open?repo=https%3A%2F%2Fexample.com%2Forbit.git";
    // The editor reports a cancelled link with exit code 2, which the tool has to tell apart from
    // a failure.
    addEngine("1.4.0", Json{{"exit", 2}});
    EXPECT_EQ(call("hub_open", Json{{"project", link}}),
              failure("Opening the project link was cancelled", "cancelled"));
    const auto done = runs();
    // The one run is the attempt to resolve the link; no second run follows to open a project.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].second.at(0), "--resolve-project-link");
}

TEST_F(CloudTools, FailuresThatNameAnAddressAreHidden) {
    ::setenv("KORVEL_CLOUD_URL", ("http://127.0.0.1:" + std::to_string(korvel::testing::closedPort())).c_str(), 1);
    // Nothing listens on the port, so the connection fails. The message is free to change as long
    // as the address is not in it.
    const Json failed = call("cloud_projects");
    EXPECT_EQ(failed.at("kind").asString(), "hub");
    EXPECT_EQ(failed.at("error").asString().find("127.0.0.1"), std::string::npos) << failed.dump();
}

}  // namespace
