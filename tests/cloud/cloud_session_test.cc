// Cloud sessions: the per-thread stack, one kept-alive connection per session and origin, and
// threads that never share a session or a connection.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cloud/endpoint.h"
#include "cloud/request.h"
#include "cloud/session.h"
#include "tests/support/failure.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/https_fixture.h"

namespace korvel::cloud {
namespace {

using testing::CloudRules;
using testing::failureOf;
using testing::FakeCloud;

constexpr const char* kToken = "session-token";

// Builds the server's starting data: one token belonging to ada, and projects with the ids p0, p1
// and so on. A count of zero gives an empty list, which is enough for tests that only ask for the
// account.
Json cloudState(int projects) {
    Json::Array list;
    for (int i = 0; i < projects; ++i) list.push_back(Json{{"id", "p" + std::to_string(i)}, {"name", "P"}});
    return Json{{"tokens", Json{{kToken, "ada"}}}, {"projects", std::move(list)}};
}

// The smallest authenticated round trip, used wherever a test just needs a request to travel over
// the current connection. It opens no session itself, so it uses the calling thread's current one,
// if there is one.
std::string email(const Endpoint& endpoint) {
    return call(endpoint, "GET", "/api/v1/auth/me", Json(), kToken).at("user").at("email").asString();
}

class CloudSession : public testing::HttpsTest {
protected:
    // Passing the certificates is what turns HTTPS on; a null pointer gives a plain HTTP server.
    // The returned reference stays owned by the fixture, and each server in a test needs its own
    // folder name.
    FakeCloud& start(const std::string& name, bool https, const CloudRules& rules = {}, int projects = 0) {
        return servers.emplace_back(root / name, https ? &certificates : nullptr, rules, cloudState(projects));
    }

    // A list never moves its elements, so the references handed out by start() stay valid when a
    // test starts a second server. A vector could relocate them as it grows.
    std::list<FakeCloud> servers;
};

TEST_F(CloudSession, SessionsStackPerThreadAndCloseInAnyOrder) {
    EXPECT_EQ(Session::current(), nullptr);
    Session::Owner outer = Session::open();
    // The raw pointer is kept for comparison only, because close() takes the owner away by move.
    Session* outerSession = outer.get();
    Session::Owner inner = Session::open();
    EXPECT_EQ(Session::current(), inner.get());
    // A new thread starts with an empty stack even while this one has two sessions open. Joining
    // at once keeps the check finished before the stack changes again.
    std::thread([] { EXPECT_EQ(Session::current(), nullptr); }).join();
    Session::close(std::move(inner));
    EXPECT_EQ(Session::current(), outerSession);
    Session::Owner third = Session::open();
    Session* thirdSession = third.get();
    // Closing out of order unlinks the session without losing the one above it.
    Session::close(std::move(outer));
    // The stack held outer with third above it. Removing outer from underneath must leave third
    // current, so closing cannot simply pop the top.
    EXPECT_EQ(Session::current(), thirdSession);
    // Destroying the owner has to unlink the session just as close() does, otherwise current()
    // would be left pointing at a dead object.
    third.reset();
    EXPECT_EQ(Session::current(), nullptr);
}

TEST_F(CloudSession, RequestsInASessionShareOneConnection) {
    FakeCloud& server = start("cloud", false);
    const Endpoint endpoint = parseServerUrl(server.origin());
    {
        // The inner block bounds the session's life: it ends at the closing brace, so the requests
        // after the block run without one.
        Session::Owner session = Session::open();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(email(endpoint), "ada@example.com");
        // A failed status leaves the connection and the session usable.
        EXPECT_THROW(call(endpoint, "GET", "/api/v1/missing", Json(), kToken), std::runtime_error);
        EXPECT_EQ(email(endpoint), "ada@example.com");
        EXPECT_EQ(session->connectedOrigin(), server.origin());
    }
    // Five requests, including the one answered with 404, all travelled on connection 1.
    EXPECT_EQ(server.connections(), (std::set<std::int64_t>{1}));
    // Without a session every request has a connection of its own.
    EXPECT_EQ(email(endpoint), "ada@example.com");
    EXPECT_EQ(email(endpoint), "ada@example.com");
    // The two requests made outside a session added connections 2 and 3, one each.
    EXPECT_EQ(server.connections(), (std::set<std::int64_t>{1, 2, 3}));
}

TEST_F(CloudSession, AnotherOriginReplacesTheConnection) {
    FakeCloud& first = start("first", false);
    FakeCloud& second = start("second", true);
    const Endpoint one = parseServerUrl(first.origin());
    const Endpoint two = parseServerUrl(second.origin());
    Session::Owner session = Session::open();
    email(one);
    email(one);
    email(two);
    // A session holds one connection, not one per origin, so the request to the second server has
    // displaced the one to the first.
    EXPECT_EQ(session->connectedOrigin(), second.origin());
    email(one);
    // The first two requests shared connection 1; returning after the visit to the second server
    // had to open connection 2.
    EXPECT_EQ(first.connections(), (std::set<std::int64_t>{1, 2}));
    EXPECT_EQ(second.connections(), (std::set<std::int64_t>{1}));
    const auto requests = first.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The second request still used connection 1, which pins the switch to the third request and
    // not to an earlier reconnect.
    EXPECT_EQ(requests[1].at("connection").asInt(), 1);
}

TEST_F(CloudSession, ResetForgetsThePinsAndTheConnection) {
    FakeCloud& server = start("cloud", false);
    const Endpoint endpoint = parseServerUrl(server.origin());
    Session::Owner session = Session::open();
    email(endpoint);
    // Pins are stored apart from the connection, so both are filled before the reset to show that
    // one call clears both.
    session->pin(server.origin(), kToken);
    EXPECT_EQ(session->pinnedOrigin(), server.origin());
    EXPECT_EQ(session->pinnedToken(), kToken);
    session->reset();
    EXPECT_EQ(session->pinnedOrigin(), "");
    EXPECT_EQ(session->pinnedToken(), "");
    EXPECT_EQ(session->connectedOrigin(), "");
    email(endpoint);
    // An empty connectedOrigin() could be mere bookkeeping; a second connection on the server
    // proves that the old one is no longer used.
    EXPECT_EQ(server.connections(), (std::set<std::int64_t>{1, 2}));
}

TEST_F(CloudSession, ADroppedConnectionIsOpenedAgain) {
    // The rule makes the server hang up on this one path, leaving other paths to answer normally.
    FakeCloud& server = start("cloud", false, {{"GET /api/v1/hang-up", "close=1"}});
    const Endpoint endpoint = parseServerUrl(server.origin());
    Session::Owner session = Session::open();
    email(endpoint);
    // The hang-up surfaces as an error to the caller, and the session stays open. It is the
    // following request that gets a new connection.
    EXPECT_EQ(failureOf([&] { call(endpoint, "GET", "/api/v1/hang-up", Json(), kToken); }),
              "No response from Korvel Cloud");
    EXPECT_EQ(email(endpoint), "ada@example.com");
    const auto requests = server.requests();
    // Compares the last request with the first, so the test does not depend on how many
    // connections were numbered in between.
    EXPECT_NE(requests.back().at("connection").asInt(), requests.front().at("connection").asInt());
}

TEST_F(CloudSession, HttpsServersNeedACertificateForTheirName) {
    FakeCloud& server = start("cloud", true);
    EXPECT_EQ(email(parseServerUrl(server.origin())), "ada@example.com");
    // The same server is reached under the name localhost, so its certificate has to be valid for
    // that name as well as for the host in its origin.
    EXPECT_EQ(email(parseServerUrl("https://localhost:" + std::to_string(server.port()))), "ada@example.com");
    // Copies the fixture's certificates and swaps only the served certificate and key. This server
    // is then added directly, since start() would pass the ordinary pair.
    testing::TestCertificates stray = certificates;
    stray.cert = certificates.strayCert;
    stray.key = certificates.strayKey;
    FakeCloud& strange = servers.emplace_back(root / "stray", &stray, CloudRules{}, cloudState(0));
    EXPECT_EQ(failureOf([&] { email(parseServerUrl(strange.origin())); }),
              "Cannot send Korvel Cloud request. Check the connection and server certificate.");
}

TEST_F(CloudSession, TwoHundredRequestsOverHttpsUseOneConnection) {
    FakeCloud& server = start("cloud", true);
    const Endpoint endpoint = parseServerUrl(server.origin());
    Session::Owner session = Session::open();
    // ASSERT stops at the first wrong answer, which avoids up to 200 repeated failures once the
    // connection has broken.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(email(endpoint), "ada@example.com");
    EXPECT_EQ(server.requests().size(), 200u);
    EXPECT_EQ(server.connections(), (std::set<std::int64_t>{1}));
}

TEST_F(CloudSession, EightThreadsEachKeepTheirOwnSessionAndConnection) {
    constexpr int kThreads = 8;
    constexpr int kRequests = 100;
    FakeCloud& server = start("cloud", true, {}, kThreads);
    const Endpoint endpoint = parseServerUrl(server.origin());
    // Each thread writes only its own element and the vector is never resized while they run, so
    // no lock is needed. The main thread reads it after the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable changes while threads start; by
        // reference, two threads could end up using the same project.
        threads.emplace_back([&, t] {
            Session::Owner session = Session::open();
            for (int i = 1; i <= kRequests; ++i) {
                // Makes each revision unique across threads: thread 3 asks for 3001 to 3100,
                // thread 4 for 4001 to 4100. An answer delivered to the wrong thread therefore
                // cannot match. Counting starts at 1 because revision 0 is refused before sending.
                const int revision = t * 1000 + i;
                const std::string path =
                    "/api/v1/projects/p" + std::to_string(t) + "/manifest?revision=" + std::to_string(revision);
                // An exception leaving a thread's function would terminate the whole test program,
                // so a failed call is counted as a mismatch instead.
                try {
                    if (call(endpoint, "GET", path, Json(), kToken).at("revision").asInt() != revision) {
                        ++mismatches[t];
                    }
                } catch (const std::exception&) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));

    // Each connection carried exactly one thread's requests, each once.
    std::map<std::int64_t, std::set<std::string>> targetsByConnection;
    const auto requests = server.requests();
    EXPECT_EQ(requests.size(), static_cast<std::size_t>(kThreads * kRequests));
    for (const Json& entry : requests) {
        // The set drops repeated targets. With 800 requests in total and 100 distinct targets
        // required on each of eight connections, no request can have been sent twice.
        targetsByConnection[entry.at("connection").asInt()].insert(entry.at("target").asString());
    }
    ASSERT_EQ(targetsByConnection.size(), static_cast<std::size_t>(kThreads));
    std::set<std::string> projects;
    for (const auto& [connection, targets] : targetsByConnection) {
        EXPECT_EQ(targets.size(), static_cast<std::size_t>(kRequests)) << "connection " << connection;
        std::set<std::string> own;
        // Cuts "/api/v1/projects/p3/manifest?revision=3007" down to "/api/v1/projects/p3", which
        // identifies the thread that sent it.
        for (const std::string& target : targets) own.insert(target.substr(0, target.find("/manifest")));
        EXPECT_EQ(own.size(), 1u) << "connection " << connection;
        projects.insert(*own.begin());
    }
    // One project per connection would still hold if two connections served the same thread; eight
    // distinct projects rule that out and make the match one to one.
    EXPECT_EQ(projects.size(), static_cast<std::size_t>(kThreads));
}

}  // namespace
}  // namespace korvel::cloud
