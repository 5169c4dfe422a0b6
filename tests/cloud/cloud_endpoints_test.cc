// The Cloud REST endpoints against the fake Cloud server: what each request carries, what
// each reply must hold, and that refused requests never reach the server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cloud/avatar.h"
#include "cloud/cloud_id.h"
#include "cloud/cloud_manifest.h"
#include "cloud/cloud_projects.h"
#include "cloud/cloud_token.h"
#include "cloud/cloud_user.h"
#include "cloud/endpoint.h"
#include "cloud/http_error.h"
#include "cloud/project_cover.h"
#include "cloud/project_members.h"
#include "cloud/session.h"
#include "core/sha256.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/https_server.h"
#include "tests/support/keyring_home.h"
#include "tests/support/png_image.h"

namespace korvel::cloud {
namespace {

using testing::CloudRules;
using testing::failureOf;
using testing::FakeCloud;

constexpr const char* kToken = "endpoint-token.AZaz09-._~+/=";
// The accepted form of an ID is a UUID in lower-case hex; other tests change the case of a letter
// or more to have it refused.
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";
constexpr const char* kDemo = "fedcba98-7654-3210-fedc-ba9876543210";

// Gives the complete rule value, body= included. The records are pasted in as raw text, so a test
// can pass ones that the Json type would not hold in that form.
std::string projectsReply(const std::string& records) { return "body={\"projects\":[" + records + "]}"; }

class CloudEndpoints : public testing::KeyringHome {
protected:
    void TearDown() override {
        // No operation of the client uploads a preview.
        if (server) {
            for (const Json& request : server->requests()) {
                EXPECT_EQ(request.at("target").asString().find("/preview"), std::string::npos);
            }
        }
        ::unsetenv("SSL_CERT_FILE");
        testing::KeyringHome::TearDown();
    }

    // The server with the account signed in through the environment, as automation does.
    FakeCloud& start(const CloudRules& rules = {}, Json state = Json::Object{}, bool https = false) {
        // The token always maps to ada, whatever the given state says. Users are filled in only
        // when the test brings none, which lets the profile test supply an account with a picture.
        state.member("tokens") = Json{{kToken, "ada"}};
        if (!state.contains("users")) {
            state.member("users") = Json::Array{Json{{"login", "ada"},
                                                     {"password", "secret"},
                                                     {"id", "00000000-0000-4000-8000-00000000ada0"},
                                                     {"email", "ada@example.com"}}};
        }
        // The certificates have to exist before the server that takes them, and SSL_CERT_FILE
        // makes the client accept the test authority. TearDown removes the variable again.
        if (https) {
            certificates = testing::makeCertificates(root / "tls");
            ::setenv("SSL_CERT_FILE", certificates.ca.c_str(), 1);
        }
        // The environment is set afterwards, because the origin is known only once the server
        // runs.
        server.emplace(root / "cloud", https ? &certificates : nullptr, rules, state);
        ::setenv("KORVEL_CLOUD_URL", server->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
        return *server;
    }

    // The one request the server saw; its method and target must be these.
    Json onlyRequest(const std::string& method, const std::string& target) const {
        const std::vector<Json> requests = server->requests();
        // An ASSERT cannot be used here, as it returns without a value. The count is therefore
        // checked twice: once to record the failure, once to leave with a null Json before
        // requests[0] is read.
        EXPECT_EQ(requests.size(), 1u);
        if (requests.size() != 1) return Json();
        EXPECT_EQ(requests[0].at("method").asString(), method);
        EXPECT_EQ(requests[0].at("target").asString(), target);
        EXPECT_EQ(FakeCloud::headers(requests[0], "Authorization"),
                  std::vector<std::string>{std::string("Authorization: Bearer ") + kToken});
        return requests[0];
    }

    // Declared before server, which is handed a pointer to it, so it is destroyed after the
    // server.
    testing::TestCertificates certificates;
    std::optional<FakeCloud> server;
};

TEST_F(CloudEndpoints, TheProjectListKeepsTheServersOrderAndTheCheckedRecords) {
    const Json projects = Json::Array{
        Json{{"id", kDemo}, {"name", "Demo"}, {"role", "viewer"}, {"published", 2}, {"revision", 4}},
        Json{{"id", kGame},
             {"name", "Game"},
             {"cover", Json{{"bytes", 7}, {"sha256", std::string(64, 'a')}}},
             {"owner", "ada"}},
    };
    start({}, Json{{"projects", projects}});
    // The argument is the origin the caller expects to talk to. An empty one accepts the server
    // currently set; another origin is refused, as a later test shows.
    const Json list = hub::listCloudProjects("");
    // Each record is rebuilt from known fields: the missing published, revision and role become 0,
    // 0 and an empty string, while owner and this 7-byte cover do not appear. The cover in the
    // account refresh test is kept.
    EXPECT_EQ(list.dump(), R"([{"id":")" + std::string(kDemo) +
                               R"(","name":"Demo","published":2,"revision":4,"role":"viewer"},{"id":")" + kGame +
                               R"(","name":"Game","published":0,"revision":0,"role":""}])");
    const Json request = onlyRequest("GET", "/api/v1/projects");
    EXPECT_TRUE(FakeCloud::headers(request, "Content-Type").empty());
    EXPECT_EQ(request.at("body").asString(), "");
}

TEST_F(CloudEndpoints, OneBadRecordOrAMissingListFailsTheWholeList) {
    const std::string good = R"({"id":")" + std::string(kGame) + R"(","name":"Game"})";
    const struct {
        std::string reply;
        std::string failure;
    } cases[] = {
        {projectsReply(good + R"(,{"id":"0123ABCD-4567-89ef-0123-456789abcdef","name":"Upper"})"),
         "Invalid project ID from Korvel Cloud"},
        {projectsReply(good + R"(,{"id":")" + kDemo + R"("})"), "Missing JSON property 'name'"},
        {projectsReply(R"({"id":")" + std::string(kGame) + R"(","name":"Game","role":5})"), "Expected string"},
        {"body={\"projects\":{}}", "Expected array"},
        {"body={}", "Missing JSON property 'projects'"},
        {"body=", "Expected object"},
        {"body=[1", "Expected ']' at byte 2"},
    };
    for (const auto& c : cases) {
        start({{"GET /api/v1/projects", "status=200"}, {"GET /api/v1/projects", c.reply}});
        EXPECT_EQ(failureOf([] { hub::listCloudProjects(""); }), c.failure) << c.reply;
        // Without a server left after the last case, the preview check in TearDown has nothing to
        // go through.
        server.reset();
    }
}

TEST_F(CloudEndpoints, FailedStatusesPassThroughWithoutTheToken) {
    const struct {
        std::string status;
        std::string body;
        std::string message;
    } cases[] = {
        {"401", R"({"error":"Session expired"})", "Korvel Cloud HTTP 401: Session expired"},
        {"403", std::string(R"({"error":"Bad token )") + kToken + R"("})", "Korvel Cloud HTTP 403"},
        {"302", "", "Korvel Cloud HTTP 302"},
    };
    for (const auto& c : cases) {
        start({{"GET /api/v1/projects", "status=" + c.status}, {"GET /api/v1/projects", "body=" + c.body}});
        try {
            hub::listCloudProjects("");
            // Unlike FAIL, this does not leave the test, so the remaining statuses are still
            // tried.
            ADD_FAILURE() << "listed";
        } catch (const HttpError& error) {
            EXPECT_EQ(std::to_string(error.status), c.status);
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST_F(CloudEndpoints, CreatingSendsTheNameAndReturnsTheNewRecord) {
    start();
    const Json record = hub::createCloudProject("New \"game\"", "");
    // The server picks the ID, so its form is checked and not its value.
    EXPECT_TRUE(isUuid(record.at("id").asString()));
    EXPECT_EQ(record.at("name").asString(), "New \"game\"");
    const Json request = onlyRequest("POST", "/api/v1/projects");
    EXPECT_EQ(FakeCloud::headers(request, "Content-Type"), std::vector<std::string>{"Content-Type: application/json"});
    // The quotes in the name must arrive escaped; pasted in unescaped, they would end the string
    // early.
    EXPECT_EQ(request.at("body").asString(), R"({"name":"New \"game\""})");
    // Comes after onlyRequest because listing sends a second request, which would break its count
    // of one.
    EXPECT_EQ(hub::listCloudProjects("").asArray().at(0), record);
}

TEST_F(CloudEndpoints, ARefusedCreationCarriesTheStatusAndTheServersShortText) {
    start({{"POST /api/v1/projects", "status=409"}, {"POST /api/v1/projects", R"(body={"error":"Name taken"})"}});
    try {
        hub::createCloudProject("Game", "");
        FAIL() << "created";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status, 409);
        EXPECT_STREQ(error.what(), "Korvel Cloud HTTP 409: Name taken");
    }
    // A success status is not enough: the returned record passes the same ID check as a listed
    // one, and "x" fails it.
    start({{"POST /api/v1/projects", "status=201"}, {"POST /api/v1/projects", R"(body={"id":"x","name":"Game"})"}});
    EXPECT_EQ(failureOf([] { hub::createCloudProject("Game", ""); }), "Invalid project ID from Korvel Cloud");
}

TEST_F(CloudEndpoints, WithoutASessionTokenOrOnAnotherServerNothingIsSent) {
    start();
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    EXPECT_EQ(failureOf([] { hub::listCloudProjects(""); }), "Sign in to Korvel Cloud first");
    EXPECT_EQ(failureOf([] { hub::createCloudProject("Game", ""); }), "Sign in to Korvel Cloud first");
    ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    // The token is valid again here, so the refusal rests on the expected origin alone. Nothing
    // listens for these names; they are compared and never contacted.
    EXPECT_EQ(failureOf([] { hub::listCloudProjects("http://127.0.0.1:1"); }),
              "Korvel Cloud server changed. Retry the operation.");
    EXPECT_EQ(failureOf([] { hub::createCloudProject("Game", "https://other.example"); }),
              "Korvel Cloud server changed. Retry the operation.");
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudEndpoints, TheSavedSessionOfTheServerIsUsedUntilSignOut) {
    start();
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    // With the environment token removed, the session that login saves is the one in use, and the
    // list request finds it without being given a token.
    login("ada", "secret", "");
    EXPECT_EQ(hub::listCloudProjects(server->origin()).dump(), "[]");
    logout("");
    EXPECT_EQ(failureOf([] { hub::listCloudProjects(""); }), "Sign in to Korvel Cloud first");
    std::vector<std::string> targets;
    for (const Json& request : server->requests()) targets.push_back(request.at("target").asString());
    // Three targets for four calls: the list after signing out was refused before sending, while
    // signing out itself did tell the server.
    EXPECT_EQ(targets, (std::vector<std::string>{"/api/v1/auth/login", "/api/v1/projects", "/api/v1/auth/logout"}));
}

TEST_F(CloudEndpoints, TheEnvironmentTokenNeverGoesToAServerOnlyTheSettingNames) {
    start();
    ::unsetenv("KORVEL_CLOUD_URL");
    // The same server and token as before, but now the setting alone names the server, and that is
    // not enough for a token from the environment.
    setServer(server->origin());
    EXPECT_EQ(failureOf([] { hub::listCloudProjects(""); }),
              "Set KORVEL_CLOUD_URL when using KORVEL_CLOUD_TOKEN with a custom server");
    EXPECT_EQ(failureOf([] { hub::createCloudProject("Game", ""); }),
              "Set KORVEL_CLOUD_URL when using KORVEL_CLOUD_TOKEN with a custom server");
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudEndpoints, TheProfileBringsTheAccountAndItsPicture) {
    const std::vector<unsigned char> pixels = testing::patternPixels(96, 96);
    const Json users = Json::Array{Json{{"login", "ada"},
                                        {"password", "secret"},
                                        {"id", "00000000-0000-4000-8000-00000000ada0"},
                                        {"email", "ada@example.com"},
                                        {"username", "ada"},
                                        {"avatar", testing::base64Of(testing::pngOf(pixels, 96, 96))}}};
    start({}, Json{{"users", users}});
    const CloudUser user = fetchProfile(kToken);
    EXPECT_EQ(user.id, "00000000-0000-4000-8000-00000000ada0");
    EXPECT_EQ(user.email, "ada@example.com");
    // The account has both an email and a username, and the username is the one shown.
    EXPECT_EQ(shownName(user), "ada");
    // An ASSERT, because the next line dereferences the optional and must not run when it is
    // empty.
    ASSERT_TRUE(user.avatar);
    EXPECT_EQ(decodeAvatar(*user.avatar), pixels);
    onlyRequest("GET", "/api/v1/auth/me");
}

TEST_F(CloudEndpoints, MembersOfAProjectAreAskedOnlyForACloudId) {
    const Json members = Json::Array{Json{{"id", "u1"}, {"role", "owner"}, {"username", "ada"}}};
    start({}, Json{{"projects", Json::Array{Json{{"id", kGame}, {"name", "Game"}, {"members", members}}}}});
    // The ID becomes part of the request path, so "../auth/me" would point the request elsewhere.
    // All three are rejected as arguments, with an exception type that sets them apart from server
    // failures.
    for (const char* id : {"0123ABCD-4567-89ef-0123-456789abcdef", "../auth/me", ""}) {
        EXPECT_THROW(fetchMembers(id, kToken), std::invalid_argument) << id;
    }
    // Checked before the valid call below, while the list of requests must still be empty.
    EXPECT_TRUE(server->requests().empty());
    const std::vector<ProjectMember> found = fetchMembers(kGame, kToken);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "u1");
    EXPECT_EQ(found[0].role, "owner");
    EXPECT_EQ(found[0].username, "ada");
    // A name the server leaves out stays absent and is not turned into an empty string.
    EXPECT_EQ(found[0].displayName, std::nullopt);
    onlyRequest("GET", std::string("/api/v1/projects/") + kGame + "/members");
}

TEST_F(CloudEndpoints, AManifestIsAskedForTheRevisionAndMustAnswerIt) {
    const std::string manifest = std::string("/api/v1/projects/") + kGame + "/manifest";
    const Json project{{"id", kGame},
                       {"name", "Game"},
                       {"revision", 6},
                       {"manifest", Json{{"engine", "1.4.0"}, {"revision", 6}, {"viewer", false}}}};
    start({{"GET " + manifest + "?revision=3", "status=200"},
           {"GET " + manifest + "?revision=3", R"(body={"revision":4})"}},
          Json{{"projects", Json::Array{project}}});
    // Revision 0 asks for the latest one, so no query is added to the path. The state holds
    // revision 6.
    const CloudManifest latest = fetchManifest(kGame, 0, kToken);
    EXPECT_EQ(latest.revision, 6);
    EXPECT_EQ(latest.engine, "1.4.0");
    EXPECT_EQ(latest.viewer, false);
    EXPECT_EQ(fetchManifest(kGame, 5, kToken).revision, 5);
    // The rule answers revision 4 to a request for 3. The reply is well formed, so it is the
    // comparison with the requested number that refuses it.
    EXPECT_EQ(failureOf([] { fetchManifest(kGame, 3, kToken); }), "The requested Cloud revision is unavailable");
    std::vector<std::string> targets;
    for (const Json& request : server->requests()) targets.push_back(request.at("target").asString());
    EXPECT_EQ(targets, (std::vector<std::string>{manifest, manifest + "?revision=5", manifest + "?revision=3"}));
    // One upper-case letter at the end is enough to refuse the ID, and the count stays at three
    // because nothing is sent.
    EXPECT_THROW(fetchManifest("0123abcd-4567-89ef-0123-456789abcdeF", 0, kToken), std::invalid_argument);
    EXPECT_EQ(server->requests().size(), 3u);
}

TEST_F(CloudEndpoints, ACoverIsTakenOnlyWhenItIsTheBlobItsRecordPromised) {
    const std::string png = testing::pngOf(testing::patternPixels(8, 8), 8, 8);
    // Begins with the 8-byte PNG signature, so a look at the first bytes would accept it. The
    // explicit length takes exactly those 8 bytes.
    const std::string other = std::string("\x89PNG\r\n\x1a\n", 8) + "not the promised picture";
    writeText(root / "blobs" / "good.png", png);
    writeText(root / "blobs" / "other.png", other);
    const std::string goodSha = sha256Hex(png);
    const std::string wrongSha(64, 'c');
    // The server hands out files by the name they are listed under, so the second blob can sit
    // under a hash that is not its own.
    start({}, Json{{"projects", Json::Array{Json{{"id", kGame}, {"name", "Game"}}}},
                   {"blobs", Json{{goodSha, (root / "blobs" / "good.png").string()},
                                  {wrongSha, (root / "blobs" / "other.png").string()}}}});
    const auto cover = [](const std::string& sha, std::size_t bytes) {
        return Json{{"bytes", static_cast<std::int64_t>(bytes)}, {"sha256", sha}};
    };
    EXPECT_EQ(fetchCover(kGame, cover(goodSha, png.size()), kToken), png);
    onlyRequest("GET", std::string("/api/v1/projects/") + kGame + "/blobs/" + goodSha);
    // The size matches and the file starts like a PNG, which leaves the SHA-256 as the reason for
    // the refusal.
    EXPECT_EQ(failureOf([&] { fetchCover(kGame, cover(wrongSha, other.size()), kToken); }),
              "Invalid Korvel Cloud project cover");
    // The right blob with a promised size one too large, then one too small: the download itself
    // fails both ways, before the hash matters.
    EXPECT_EQ(failureOf([&] { fetchCover(kGame, cover(goodSha, png.size() + 1), kToken); }),
              "Incomplete Korvel Cloud download");
    EXPECT_EQ(failureOf([&] { fetchCover(kGame, cover(goodSha, png.size() - 1), kToken); }),
              "Oversized Korvel Cloud response");
}

TEST_F(CloudEndpoints, AnAccountRefreshInOneSessionTakesOneHttpsConnection) {
    const std::string png = testing::pngOf(testing::patternPixels(8, 8), 8, 8);
    writeText(root / "blobs" / "cover.png", png);
    const Json cover{{"bytes", static_cast<std::int64_t>(png.size())}, {"sha256", sha256Hex(png)}};
    start({},
          Json{{"projects", Json::Array{Json{{"id", kGame}, {"name", "Game"}, {"cover", cover}}}},
               {"blobs", Json{{sha256Hex(png), (root / "blobs" / "cover.png").string()}}}},
          true);
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    // Opened before signing in, so that the login already goes over the session's connection and
    // the later calls can reuse it.
    Session::Owner session = Session::open();
    login("ada", "secret", "");
    const std::string token = currentToken("");
    EXPECT_EQ(fetchProfile(token).email, "ada@example.com");
    const Json projects = hub::listCloudProjects("");
    // The cover record from the list is passed on as it is; its size and hash are what the
    // downloaded bytes are checked against.
    EXPECT_EQ(fetchCover(kGame, projects.asArray().at(0).at("cover"), token), png);
    Session::close(std::move(session));
    // The four requests are login, profile, project list and cover, and all of them must share one
    // connection.
    EXPECT_EQ(server->requests().size(), 4u);
    EXPECT_EQ(server->connections().size(), 1u);
    // Signing out comes after the counts because it sends a request of its own; it also removes
    // the session that login saved.
    logout("");
}

}  // namespace
}  // namespace korvel::cloud
