// The account refresh against the fake Cloud server: the profile it builds, one further refresh
// for requests made meanwhile, stale results and failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "gui/account.h"
#include "tests/gui/account_fixture.h"
#include "tests/support/base64_text.h"
#include "tests/support/png_image.h"

namespace hub::testing {
namespace {

using korvel::Json;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class AccountRefresh : public AccountTest {};

constexpr const char* kFirst = "00000000-0000-4000-8000-000000000001";
constexpr const char* kSecond = "00000000-0000-4000-8000-000000000002";

// An empty, missing or non-string displayName counts as no name, and so the user name is shown.
// The email is cut at its first @, so carol@a@b gives carol, and an address without one is shown
// whole.
TEST_F(AccountRefresh, ShownNameFallsBackToTheUserNameThenTheEmailBeforeItsAt) {
    struct Case {
        const char* user;  // the members besides "login"
        const char* shown;
        const char* username;
    };
    const std::vector<Case> cases = {
        {R"("email": "ada@example.com", "username": "ada", "displayName": "Ada L.")", "Ada L.", "ada"},
        {R"("email": "ada@example.com", "username": "ada", "displayName": "")", "ada", "ada"},
        {R"("email": "ada@example.com", "username": "ada")", "ada", "ada"},
        {R"("email": "ada@example.com", "username": "ada", "displayName": 7)", "ada", "ada"},
        {R"("email": "bob@example.com", "username": "")", "bob", ""},
        {R"("email": "carol@a@b")", "carol", ""},
        {R"("email": "dora", "username": null)", "dora", ""},
    };
    // One server holds an account and a session for every case, so the loop below only has to
    // switch tokens.
    Json state = Json::Object{{"users", Json::Array{}}, {"tokens", Json::Object{}}};
    // The index becomes the last digit of the account id, which keeps its UUID length only while
    // there are at most ten cases.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string login = "user" + std::to_string(i);
        // The table holds bare members without braces, so that login and id can be added after
        // parsing.
        Json user = Json::parse("{" + std::string(cases[i].user) + "}");
        user.member("login") = login;
        user.member("id") = "00000000-0000-4000-8000-00000000000" + std::to_string(i);
        state.at("users").push(user);
        state.at("tokens").member("session.0." + login) = login;
    }
    serve(state);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ::setenv("KORVEL_CLOUD_TOKEN", ("session.0.user" + std::to_string(i)).c_str(), 1);
        // The arguments are the same for every case. The token in the environment, set just
        // before, selects the account.
        const Profile profile = fetchProfile(cloud->origin(), "", nullptr);
        EXPECT_EQ(profile.displayName, cases[i].shown) << cases[i].user;
        EXPECT_EQ(profile.username, cases[i].username) << cases[i].user;
        EXPECT_EQ(profile.server, cloud->origin());
    }
}

TEST_F(AccountRefresh, AvatarMaskKeepsTheCentreAndClearsTheCorners) {
    // Alpha starts at 200 rather than 255, so a mask that overwrites the alpha inside the circle
    // instead of keeping it would be caught.
    std::vector<unsigned char> pixels(96 * 96 * 4, 200);
    maskAvatar(pixels);
    const auto at = [&](int x, int y, int channel) { return pixels[(y * 96 + x) * 4 + channel]; };
    struct Case {
        int x, y;
        unsigned char alpha;
    };
    // The middle of the picture lies between pixels 47 and 48, so both are tried. Pixel 1,47 lies
    // just inside the left edge, while 10,10 is outside although it is well away from the corner.
    for (const Case& c : {Case{47, 47, 200}, Case{48, 48, 200}, Case{1, 47, 200}, Case{0, 0, 0}, Case{95, 0, 0},
                          Case{0, 95, 0}, Case{95, 95, 0}, Case{10, 10, 0}}) {
        EXPECT_EQ(at(c.x, c.y, 3), c.alpha) << c.x << "," << c.y;
        EXPECT_EQ(at(c.x, c.y, 0), 200) << "colours stay";
    }
    // A pixel the circle's edge crosses keeps part of its alpha.
    EXPECT_GT(at(1, 34, 3), 0);
    // The centre of pixel 1,34 lies 46.5 across and 13.5 down from the middle, about 48.4 away,
    // just beyond a radius of 48. The circle therefore covers only a part of it.
    EXPECT_LT(at(1, 34, 3), 200);
}

// The smaller picture is a valid PNG, so its size alone has to rule it out. Such an avatar must
// not fail the whole fetch: the profile arrives with an empty image.
TEST_F(AccountRefresh, AnAvatarOfAnotherSizeLeavesTheProfileWithoutOne) {
    const std::string round = korvel::testing::base64Of(korvel::testing::pngOf(std::vector<unsigned char>(96 * 96 * 4, 255), 96, 96));
    const std::string small = korvel::testing::base64Of(korvel::testing::pngOf(std::vector<unsigned char>(48 * 48 * 4, 255), 48, 48));
    Json state = Json::parse(R"({"tokens": {"session.0.a": "a", "session.0.b": "b"}})");
    state.member("users") = Json::Array{
        Json{{"login", "a"}, {"id", std::string(kFirst)}, {"email", "a@example.com"}, {"avatar", round}},
        Json{{"login", "b"}, {"id", std::string(kSecond)}, {"email", "b@example.com"}, {"avatar", small}}};
    serve(state);
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.a", 1);
    const Profile withAvatar = fetchProfile(cloud->origin(), "", nullptr);
    // These stop the test on a missing image, before the reads below index into an empty buffer.
    ASSERT_EQ(withAvatar.avatar.width, 96);
    ASSERT_EQ(withAvatar.avatar.height, 96);
    EXPECT_EQ(withAvatar.avatar.rgba[(47 * 96 + 47) * 4 + 3], 255);
    // This is the alpha of the top left pixel. The server sent 255 there, so a zero shows that
    // fetchProfile already applies the round mask.
    EXPECT_EQ(withAvatar.avatar.rgba[3], 0);
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.b", 1);
    const Profile without = fetchProfile(cloud->origin(), "", nullptr);
    EXPECT_EQ(without.avatar.width, 0);
    EXPECT_TRUE(without.avatar.rgba.empty());
}

TEST_F(AccountRefresh, ProjectsKeepTheirFieldsAndOnlyAWholeCover) {
    const std::string sha(64, 'a');
    Json state = adaWithSession();
    // The first and third entries share an id, so three entries make two projects. The second has
    // a digest in capitals, which is not accepted as a cover digest.
    state.member("projects") = Json::Array{
        Json{{"id", std::string(kFirst)}, {"name", "Orbit"}, {"role", "owner"}, {"revision", 12}, {"published", 9},
             {"cover", Json{{"sha256", sha}, {"bytes", 4000}}}},
        Json{{"id", std::string(kSecond)}, {"name", "Upper"},
             {"cover", Json{{"sha256", std::string(64, 'A')}, {"bytes", 4000}}}},
        Json{{"id", std::string(kFirst)}, {"name", "Orbit again"}, {"role", "viewer"}, {"revision", 13},
             {"cover", Json{{"sha256", sha}, {"bytes", 7}}}}};
    serve(state);
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
    const Profile profile = fetchProfile(cloud->origin(), "", nullptr);
    ASSERT_EQ(profile.projects.size(), 2u);
    const CloudProject& first = profile.projects.at(kFirst);
    EXPECT_EQ(first.name, "Orbit again");
    EXPECT_EQ(first.role, "viewer");
    EXPECT_EQ(first.revision, 13);
    // The later entry replaces the earlier one whole and is not merged into it: it has no
    // published member, so the earlier 9 must not remain.
    EXPECT_EQ(first.published, 0);
    // The digest in this entry is well formed, which leaves its size of 7 bytes as the reason to
    // drop the cover. Digest and size are cleared together, so no half-filled cover is left.
    EXPECT_EQ(first.coverSha256, "");
    EXPECT_EQ(first.coverSize, 0);
    const CloudProject& second = profile.projects.at(kSecond);
    EXPECT_EQ(second.role, "");
    EXPECT_EQ(second.coverSha256, "");
    EXPECT_EQ(profile.email, "ada@example.com");
}

TEST_F(AccountRefresh, ARefreshAskedForMeanwhileRunsOnceMoreWithoutPrompt) {
    Json state = adaWithSession();
    state.member("projects") = Json::Array{Json{{"id", std::string(kFirst)}, {"name", "Orbit"}, {"role", "owner"}}};
    serve(state);
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
    view->refreshCloud(false);
    // Both calls arrive while the first refresh is untaken. They only set refreshAgain, so two
    // requests lead to one further refresh, not two.
    view->refreshCloud(false);
    view->refreshCloud(true);  // no prompt while one runs: the fixture has no zenity at all
    EXPECT_TRUE(view->refreshAgain);
    // Taking the first result clears refreshAgain and starts the further refresh within the same
    // poll.
    finishRefresh();
    EXPECT_EQ(view->profile.email, "ada@example.com");
    EXPECT_TRUE(view->tokenKnown);
    EXPECT_FALSE(view->refreshAgain);
    ASSERT_TRUE(view->accountTask.valid()) << "the one further refresh";
    finishRefresh();
    EXPECT_FALSE(view->accountTask.valid());
    // Three calls to refreshCloud made two profile requests: the first, and one for the two that
    // came in meanwhile.
    EXPECT_EQ(requestsTo("GET", "/api/v1/auth/me"), 2u);
    // The Cloud project is listed as a Cloud-only entry.
    ASSERT_EQ(view->projects.size(), 1u);
    EXPECT_EQ(view->projects[0].name, "Orbit");
}

// The 401 makes the View forget the account, and with it the waiting request. Repeating it would
// only be rejected again, so the server sees a single request.
TEST_F(AccountRefresh, ARefreshAskedForMeanwhileIsNotRepeatedOnceTheAccountIsGone) {
    serve(adaWithSession(), {{"GET /api/v1/auth/me", "status=401"}});
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
    view->refreshCloud(false);
    view->refreshCloud(false);
    finishRefresh();
    EXPECT_FALSE(view->accountTask.valid());
    EXPECT_EQ(requestsTo("GET", "/api/v1/auth/me"), 1u);
}

TEST_F(AccountRefresh, ALateResultAfterAServerChangeIsDroppedAndTheNewServerChecked) {
    serve(adaWithSession());
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
    bool continued = false;
    view->refreshCloud(false);
    view->afterRefresh = [&continued] { continued = true; };
    // Waits without polling, so that the old server's result is ready but not yet taken when the
    // server changes.
    view->accountTask.wait();
    korvel::testing::FakeCloud other(root / "other", nullptr, {}, adaWithSession());
    ::setenv("KORVEL_CLOUD_URL", other.origin().c_str(), 1);
    // This one poll notices the new origin, drops the finished result together with its
    // continuation, and starts a check against the new server.
    view->pollAccount();
    EXPECT_EQ(view->server, other.origin());
    EXPECT_TRUE(view->profile.email.empty());
    EXPECT_FALSE(continued);
    ASSERT_TRUE(view->accountTask.valid()) << "the account check of the new server";
    // The second server is a local of this test and stops when the body ends, so the check that
    // talks to it has to finish first.
    view->accountTask.wait();
    view->pollAccount();
    EXPECT_EQ(view->profile.server, other.origin());
}

// 401 and 403 mean that the session is no good, so the cached account goes. A 500 says nothing
// about the session, so the account stays and refreshFailed marks it instead.
TEST_F(AccountRefresh, ARejectedSessionForgetsTheAccountAndAServerFailureShowsItOffline) {
    struct Case {
        const char* status;
        bool forgotten;
    };
    for (const Case& c : {Case{"401", true}, Case{"403", true}, Case{"500", false}}) {
        serve(adaWithSession(), {{"GET /api/v1/auth/me", std::string("status=") + c.status}});
        ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
        // Fills in a cached account of the same server, so that there is something to forget or to
        // keep.
        view->profile.email = "ada@example.com";
        view->profile.server = cloud->origin();
        view->profile.projects[kFirst] = CloudProject{"Orbit", "owner", 3, 0, "", 0};
        view->tokenKnown = true;
        bool continued = false;
        view->refreshCloud(false);
        view->afterRefresh = [&continued] { continued = true; };
        finishRefresh();
        EXPECT_EQ(view->profile.email.empty(), c.forgotten) << c.status;
        EXPECT_EQ(view->refreshFailed, !c.forgotten) << c.status;
        EXPECT_EQ(view->tokenKnown, !c.forgotten) << c.status;
        EXPECT_TRUE(view->statusError);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(view->status.rfind(std::string("Korvel Cloud HTTP ") + c.status, 0), 0u) << view->status;
        EXPECT_FALSE(continued);
        cloud.reset();
    }
}

// The continuation runs only on page 0 with no menu open. Otherwise it is dropped and not kept for
// later: afterRefresh is empty in all three cases.
TEST_F(AccountRefresh, TheContinuationWaitsForAQuietProjectsPage) {
    serve(adaWithSession());
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
    struct Case {
        bool menu;
        std::int32_t page;
        bool ran;
    };
    for (const Case& c : {Case{false, 0, true}, Case{true, 0, false}, Case{false, 2, false}}) {
        view->setPage(c.page);
        if (c.menu) {
            Item open;
            open.label = "Open";
            view->menu = {open};
        }
        bool continued = false;
        view->refreshCloud(false);
        view->afterRefresh = [&continued] { continued = true; };
        finishRefresh();
        EXPECT_EQ(continued, c.ran) << c.menu << " " << c.page;
        EXPECT_FALSE(view->afterRefresh);
        // The View is shared by the cases, and a menu left open would hold back the continuation
        // of the next one too.
        view->menu.clear();
    }
}

// With no token there is nothing to ask the server, so checkAccount clears the cached profile at
// once and sets location back to 0 without starting a task.
TEST_F(AccountRefresh, CheckingTheAccountWithoutATokenForgetsTheCachedOne) {
    serve(adaWithSession());
    view->profile.email = "ada@example.com";
    view->profile.server = cloud->origin();
    view->location = 2;
    view->checkAccount();
    EXPECT_FALSE(view->accountTask.valid());
    EXPECT_TRUE(view->profile.email.empty());
    EXPECT_EQ(view->location, 0);
    ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
    view->checkAccount();
    // tokenKnown is set as soon as a token is found, before the server has confirmed it.
    EXPECT_TRUE(view->tokenKnown);
    finishRefresh();
    EXPECT_EQ(view->profile.email, "ada@example.com");
}

// A taken profile resets withCloud on every cover, not just on those of listed projects, and
// leaves the key as it was. A failed refresh brings no new identity, so the flags stay set.
TEST_F(AccountRefresh, ATakenProfileLetsEveryRenderedCoverBeRenderedAgainWithTheCloudIdentity) {
    struct Case {
        const char* reply;  // the rule of the profile request, none for the account as it is
        bool cleared;
    };
    for (const Case& c : {Case{"", true}, Case{"status=500", false}}) {
        korvel::testing::CloudRules rules;
        if (*c.reply != '\0') rules.push_back({"GET /api/v1/auth/me", c.reply});
        serve(adaWithSession(), rules);
        ::setenv("KORVEL_CLOUD_TOKEN", "session.0.ada", 1);
        view->localCovers.clear();
        // Neither path belongs to a project in the account, which shows that the reset does not
        // depend on a match.
        for (const char* file : {"/games/Orbit/Game.korvelproj", "/games/Comet/Game.korvelproj"}) {
            view->localCovers[file].withCloud = true;
            view->localCovers[file].key = 5;
        }
        view->refreshCloud(false);
        finishRefresh();
        for (const auto& [path, cover] : view->localCovers) {
            EXPECT_EQ(cover.withCloud, !c.cleared) << path << " " << c.reply;
            EXPECT_EQ(cover.key, 5) << path << " " << c.reply;
        }
        cloud.reset();
    }
}

}  // namespace
}  // namespace hub::testing
