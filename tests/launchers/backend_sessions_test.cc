/*
 * Passes JSON requests directly to serveHostRequest and compares the replies as text, while the
 * backends are real child processes started from a prepared engine folder. One BackendSessions
 * lives as long as a test, so ids begin at 1 in each test and a session opened by one request is
 * found by the next. Refusals are thrown, and serve() turns them into an object with an error
 * member so that tables can hold replies and failures alike. A session must be opened before
 * running or request can succeed on it, whereas close also accepts an id that is not open.
 */
#include "launchers/backend_sessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/engine_folder.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;

class HostRequests : public korvel::testing::TempHome {
protected:
    // The base goes first because engine() builds on its root.
    void SetUp() override {
        TempHome::SetUp();
        korvel::testing::makeEngineFolder(engine(), {korvel::names::Program::Workspace, korvel::names::Program::Editor},
                                          Json{{"KorvelWorkspace", Json{{"helloText", "hi\n"}}}});
    }
    fs::path engine() const { return root / "engine"; }

    // The defaults give a request that is accepted for the workspace program; a test changes one
    // part of it to get a refusal.
    Json open(const fs::path& exe, const std::string& first = "--stdio") {
        return Json{
            {"args", Json::Array{Json(first)}}, {"cwd", engine().string()}, {"exe", exe.string()}, {"op", "open"}};
    }
    Json openWorkspace() { return open(engine() / "KorvelWorkspace"); }

    // The reply, or the failure's message as the server would get it.
    Json serve(const Json& message) {
        try {
            return serveHostRequest(sessions, message);
        } catch (const std::exception& failure) {
            return Json{{"error", failure.what()}};
        }
    }

    BackendSessions sessions;
};

TEST_F(HostRequests, AtMostTwoBackendsRunAndIdsAreNeverReused) {
    EXPECT_EQ(serve(openWorkspace()).dump(), R"({"hello":"hi","id":1})");
    EXPECT_EQ(serve(openWorkspace()).dump(), R"({"hello":"hi","id":2})");
    // Two are running, so this one is refused without using up an id. Once session 1 is closed,
    // the next open gets 3: neither the freed 1 nor 4.
    EXPECT_EQ(serve(openWorkspace()).dump(), R"({"error":"Incompatible Korvel MCP adapter"})");
    EXPECT_EQ(serve(Json{{"id", 1}, {"op", "close"}}).dump(), "{}");
    EXPECT_EQ(serve(openWorkspace()).dump(), R"({"hello":"hi","id":3})");
    EXPECT_EQ(sessions.sessions.size(), 2u);
}

TEST_F(HostRequests, OnlyTheWorkspaceBackendOfTheFolderIsStarted) {
    Json noArgs = openWorkspace();
    noArgs.member("args") = Json::Array{};
    Json relative = openWorkspace();
    relative.member("cwd") = Json("engine");
    relative.member("exe") = Json("engine/KorvelWorkspace");
    Json missing = openWorkspace();
    missing.asObject().erase("exe");
    struct Case {
        Json message;
        std::string reply;
    };
    // The first three differ from a good request in one point each: another program of the same
    // folder, the right name outside cwd, and another first argument.
    const Case cases[] = {
        {open(engine() / "KorvelEditor"), "Incompatible Korvel MCP adapter"},
        {open(root / "KorvelWorkspace"), "Incompatible Korvel MCP adapter"},
        {open(engine() / "KorvelWorkspace", "--catalog"), "Incompatible Korvel MCP adapter"},
        {noArgs, "Incompatible Korvel MCP adapter"},
        {missing, "Missing JSON property 'exe'"},
        {relative, "Expected absolute runtime paths"},
    };
    for (const Case& c : cases) EXPECT_EQ(serve(c.message).at("error").asString(), c.reply) << c.message.dump();
    // A started program would have left this log, so its absence shows that the refusals came
    // before any launch.
    EXPECT_FALSE(fs::exists(engine() / "fake-engine.log"));
    // A failed start still used its id.
    EXPECT_EQ(serve(openWorkspace()).at("id").asInt(), 2);
}

TEST_F(HostRequests, RequestsNameAnOpenSession) {
    ASSERT_EQ(serve(openWorkspace()).at("id").asInt(), 1);
    struct Case {
        Json message;
        std::string reply;
    };
    // The id is looked up before the operation is judged: "stop" is unknown, but with id 7 the
    // error is about the id, and only with id 1 about the operation. The last case shows that
    // session 1 survived the refused requests.
    const Case cases[] = {
        {Json{{"id", 7}, {"op", "close"}}, "{}"},
        {Json{{"id", 7}, {"op", "running"}}, R"({"error":"invalid map<K, T> key"})"},
        {Json{{"id", 7}, {"line", "{}"}, {"op", "request"}}, R"({"error":"invalid map<K, T> key"})"},
        {Json{{"id", 1}, {"op", "stop"}}, R"({"error":"Incompatible Korvel MCP adapter"})"},
        {Json{{"id", 7}, {"op", "stop"}}, R"({"error":"invalid map<K, T> key"})"},
        {Json{{"op", "stop"}}, R"({"error":"Missing JSON property 'id'"})"},
        {Json{{"id", "1"}, {"op", "running"}}, R"({"error":"Expected integer"})"},
        {Json{{"id", 1}, {"line", "a\nb"}, {"op", "request"}}, R"({"error":"Expected a single-line request"})"},
        {Json{{"id", 1}, {"op", "running"}}, R"({"running":true})"},
    };
    for (const Case& c : cases) EXPECT_EQ(serve(c.message).dump(), c.reply) << c.message.dump();
}

TEST_F(HostRequests, ABackendThatEndedStaysUntilItIsClosed) {
    // The new behaviour lets the backend say hello and then exit by itself, so the open still
    // succeeds.
    korvel::testing::makeEngineFolder(engine(), {},
                                      Json{{"KorvelWorkspace", Json{{"helloText", "hi\n"}, {"exit", 0}}}});
    ASSERT_EQ(serve(openWorkspace()).at("id").asInt(), 1);
    Json running;
    // The exit happens at a time the test does not control, so it polls for up to 200 times 10 ms,
    // about two seconds. If that runs out, the check after the loop fails with the last reply.
    for (int tries = 0; tries < 200; ++tries) {
        running = serve(Json{{"id", 1}, {"op", "running"}});
        if (running.dump() == R"({"running":false})") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(running.dump(), R"({"running":false})");
    const std::string failure = serve(Json{{"id", 1}, {"line", "{}"}, {"op", "request"}}).at("error").asString();
    // Which message comes depends on whether the write already fails or goes through and the read
    // then meets the end.
    EXPECT_TRUE(failure == "Workspace backend disconnected" || failure == "Cannot write to the workspace backend")
        << failure;
    EXPECT_EQ(sessions.sessions.size(), 1u);
    EXPECT_EQ(serve(Json{{"id", 1}, {"op", "close"}}).dump(), "{}");
    EXPECT_TRUE(sessions.sessions.empty());
}

}  // namespace
}  // namespace hub
