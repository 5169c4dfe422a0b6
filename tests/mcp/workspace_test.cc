/*
 * Drives workspaces against a scripted backend and checks what their callers see: results, error
 * text and kind, and whether the backend and its host session survive. A script is a JSON value
 * with a hello and a map of replies, keyed by "call:" plus a tool name or by a bare op; it goes
 * into a runtime from the fixture, and the workspace starts its backend from that runtime. The
 * parameterised suite runs its cases twice, with the workspace's own child and over the test
 * host's channel. The hosted suite covers host replies, the host's request log and snapshots from
 * the launcher. Two last tests need only the fixture.
 */
#include "mcp/workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "cli/json_views.h"
#include "core/launch.h"
#include "mcp/backend_error.h"
#include "tests/mcp/backend_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_host.h"

namespace korvel::testing {
namespace {

// Serves both as the tools in the scripted hello and as the value expected back from tools() and
// validateCatalog, so equality shows that the list passes through unchanged.
const Json kTools = Json::Array{
    Json{{"annotations", {{"readOnlyHint", true}}}, {"inputSchema", {{"type", "object"}}}, {"name", "scene_read"}}};

// The backend's answers to a "call" of these tools and to these ops.
Json scripted(Json replies) {
    // This hello is one the workspace accepts: protocol 1 and the version of the fixture's
    // runtime. A call or op without an entry in the replies is answered with {"request": ...}, an
    // echo of what was sent, and several tests compare that echo.
    return Json{{"hello", {{"protocol", 1}, {"tools", kTools}, {"version", BackendFixture::kVersion}}},
                {"replies", std::move(replies)}};
}

// "fails" carries an object as detail, "plain" has no detail and "list" has an array where an
// object is expected. "dies" ends the process instead of replying. "status" and "connect" report
// kind "transport" although the backend that sends them is still alive.
const Json kReplies{
    {"call:fails", {{"reply", {{"detail", {{"path", "a.scene"}}}, {"error", "Scene is locked."}, {"kind", "locked"}}}}},
    {"call:plain", {{"reply", {{"error", "No such scene."}, {"kind", "missing"}}}}},
    {"call:list", {{"reply", {{"detail", Json::Array{}}, {"error", "Bad."}, {"kind", "x"}}}}},
    {"call:dies", {{"exit", 0}}},
    {"status", {{"reply", {{"error", "Lost the editor."}, {"kind", "transport"}}}}},
    {"connect", {{"reply", {{"error", "Lost the editor."}, {"kind", "transport"}}}}},
};

// Runs the call; the BackendError it raised.
template <typename Call>
hub::mcp::BackendError backendFailure(Call call) {
    // An exception of another type is not caught here and fails the test that made the call.
    try {
        call();
    } catch (const hub::mcp::BackendError& error) {
        return error;
    }
    // Reached when the call raised nothing. The text and kind "none" match no expected value, so a
    // caller that compares them fails instead of passing by accident.
    return hub::mcp::BackendError("none", Json{{"kind", "none"}});
}

// Both modes run the same cases: the workspace's own child, or a backend held by the host.
class WorkspaceTest : public BackendFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool hosted() const { return GetParam(); }

    // The constructor starts the backend and checks its hello, so a bad script makes this throw.
    // The last argument picks the mode: a null channel means a child of the workspace itself,
    // otherwise the host runs the backend.
    std::unique_ptr<hub::mcp::Workspace> start(const Json& script, bool readOnly = false, bool guest = false) {
        return std::make_unique<hub::mcp::Workspace>(root / "Game" / "Game.korvelproj", makeRuntime(script), readOnly,
                                                     guest, hosted() ? &host.channel() : nullptr);
    }

    // As a fixture member it outlives the workspaces, which are locals of the test bodies and may
    // use its channel until they are destroyed. In direct mode it exists but gets no sessions, so
    // checks for zero open sessions hold in both modes.
    TestHost host;
};

TEST_P(WorkspaceTest, StartsTheBackendWithTheSessionsModesAndKeepsItsTools) {
    auto workspace = start(scripted(kReplies), true, true);
    EXPECT_EQ(workspace->tools(), kTools);
    EXPECT_TRUE(workspace->running());
    // The first hosted session gets channel 1; 0 stands for a workspace without a host channel.
    EXPECT_EQ(workspace->channel(), hosted() ? 1 : 0);
    const std::vector<Json> logged = runs();
    // Exactly one logged run: asking for tools() and running() must not start a second backend.
    // ASSERT stops the test before logged[0] is read from an empty list.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].at("args"), (Json{Json::Array{"--stdio", "--read-only", "--guest"}}));
    EXPECT_EQ(logged[0].at("cwd").asString(), (root / "engine").string());
}

TEST_P(WorkspaceTest, ToolCallSendsTheCallAndReturnsItsResult) {
    auto workspace = start(scripted(kReplies));
    const Json result = workspace->callTool("scene_read", Json{{"path", "a.scene"}});
    // "scene_read" has no scripted reply, so the result is the echo. It shows that the tool's
    // arguments travel nested under "args", next to the op and the tool name.
    EXPECT_EQ(result.at("request"), (Json{{"args", {{"path", "a.scene"}}}, {"op", "call"}, {"tool", "scene_read"}}));
}

TEST_P(WorkspaceTest, ErrorRepliesKeepTheirKindAndDetailAndTheBackend) {
    auto workspace = start(scripted(kReplies));
    const hub::mcp::BackendError detailed = backendFailure([&] { workspace->callTool("fails", Json::Object{}); });
    EXPECT_STREQ(detailed.what(), "Scene is locked.");
    // The members of the detail object are merged beside the kind: detail {"path": "a.scene"} with
    // kind "locked" gives {"kind": "locked", "path": "a.scene"}. Without a detail, as in the next
    // call, the data holds the kind alone.
    EXPECT_EQ(detailed.data(), (Json{{"kind", "locked"}, {"path", "a.scene"}}));
    const hub::mcp::BackendError plain = backendFailure([&] { workspace->callTool("plain", Json::Object{}); });
    EXPECT_STREQ(plain.what(), "No such scene.");
    EXPECT_EQ(plain.data(), (Json{{"kind", "missing"}}));
    // An error reply is still a valid answer, so two of them in a row leave the backend attached
    // and running.
    EXPECT_TRUE(workspace->hasBackend());
    EXPECT_TRUE(workspace->running());
}

TEST_P(WorkspaceTest, DetailThatIsNoObjectFailsAndLeavesTheBackend) {
    auto workspace = start(scripted(kReplies));
    // The BackendError handler stands before the runtime_error one so that the two outcomes stay
    // apart: a malformed detail has to surface as a plain runtime_error carrying the JSON
    // accessor's message, not as an error of the backend.
    try {
        workspace->callTool("list", Json::Object{});
        ADD_FAILURE() << "returned";
    } catch (const hub::mcp::BackendError&) {
        ADD_FAILURE() << "raised a backend error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Expected object");
    }
    EXPECT_TRUE(workspace->running());
}

TEST_P(WorkspaceTest, RepliesThatAreNoAnswerAreTransportFailuresThatCloseTheWorkspace) {
    struct Case {
        const char* tool;
        const char* message;
    };
    // "odd" is an object without the shape of an answer and "array" is no object at all. 16 MiB is
    // 16777216, so the scripted size 16777218 is 2 past the limit. "text" sends a line that is not
    // JSON, and the parser's own message becomes the text of the transport failure.
    const Case cases[] = {
        {"odd", "Unexpected workspace backend response"},
        {"array", "Unexpected workspace backend response"},
        {"big", "Expected UTF-8 JSON up to 16 MiB"},
        {"text", "Expected decimal digits at byte 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Each case needs a fresh workspace, because the failure closes the one it happens in.
        auto workspace = start(scripted(Json{{"call:odd", {{"reply", {{"status", "done"}}}}},
                                             {"call:array", {{"reply", Json::Array{1}}}},
                                             {"call:big", {{"size", 16777218}}},
                                             {"call:text", {{"text", "ok\n"}}}}));
        const hub::mcp::BackendError failed = backendFailure([&] { workspace->callTool(c.tool, Json::Object{}); });
        EXPECT_STREQ(failed.what(), c.message);
        EXPECT_EQ(failed.data(), (Json{{"kind", "transport"}}));
        EXPECT_FALSE(workspace->hasBackend());
        // After the failure, calls are refused with kind "disconnected" instead of "transport",
        // which lets a caller tell a lost backend from one that was already gone.
        const hub::mcp::BackendError next = backendFailure([&] { workspace->callTool("scene_read", Json::Object{}); });
        EXPECT_STREQ(next.what(), "Reconnect with workspace_connect first.");
        EXPECT_EQ(next.data(), (Json{{"kind", "disconnected"}}));
        // The workspace is still in scope here, so the session was closed by the failure itself
        // and not by the destructor.
        EXPECT_EQ(host.openSessions(), 0u);
    }
}

TEST_P(WorkspaceTest, BackendThatDiesIsATransportFailureWithinASecond) {
    auto workspace = start(scripted(kReplies));
    const auto started = std::chrono::steady_clock::now();
    const hub::mcp::BackendError died = backendFailure([&] { workspace->callTool("dies", Json::Object{}); });
    // The bound makes the test fail if the exit is noticed only after a longer wait, even when the
    // error that follows is the right one.
    EXPECT_LT(msSince(started), 1000);
    EXPECT_STREQ(died.what(), "Workspace backend disconnected");
    EXPECT_EQ(died.data(), (Json{{"kind", "transport"}}));
    EXPECT_FALSE(workspace->hasBackend());
}

TEST_P(WorkspaceTest, SimpleOperationsOnADeadBackendReturnNothing) {
    // For these ops a missing backend is an ordinary outcome: tryOp returns nullopt where callTool
    // would raise.
    for (const char* op : {"status", "connect", "checkDetach"}) {
        SCOPED_TRACE(op);
        auto workspace = start(scripted(Json{{"call:dies", {{"exit", 0}}}}));
        // Only brings the workspace into the state with a dead backend; the error it raises is
        // dropped on purpose.
        backendFailure([&] { workspace->callTool("dies", Json::Object{}); });
        EXPECT_EQ(workspace->tryOp(op), std::nullopt);
    }
}

TEST_P(WorkspaceTest, TransportErrorReplyOfALiveBackendIsNothingOnlyForStatus) {
    auto workspace = start(scripted(kReplies));
    // The same scripted reply is handled differently by op: for "status" it becomes nullopt, for
    // "connect" it is raised with its text and kind.
    EXPECT_EQ(workspace->tryOp("status"), std::nullopt);
    const hub::mcp::BackendError connect = backendFailure([&] { workspace->tryOp("connect"); });
    EXPECT_STREQ(connect.what(), "Lost the editor.");
    EXPECT_EQ(connect.data(), (Json{{"kind", "transport"}}));
    // "checkDetach" has no scripted reply, so the echo comes back. That it is answered after two
    // errors of kind "transport" shows that such a kind inside a reply does not close the
    // workspace, unlike a real loss of the connection.
    EXPECT_EQ(workspace->tryOp("checkDetach"), (Json{{"request", {{"op", "checkDetach"}}}}));
    EXPECT_TRUE(workspace->running());
}

TEST_P(WorkspaceTest, BadHelloStopsTheBackendItStarted) {
    struct Case {
        const char* name;
        Json script;
        const char* message;
    };
    // The first two scripts differ from a good hello in one checked value, the protocol or the
    // version. The last two never deliver a hello: one sends text that is not JSON, the other
    // exits first.
    const Case cases[] = {
        {"protocol 2", Json{{"hello", {{"protocol", 2}, {"tools", Json::Array{}}, {"version", kVersion}}}},
         "This workspace requires a different Hub protocol."},
        {"other version", Json{{"hello", {{"protocol", 1}, {"tools", Json::Array{}}, {"version", "1.3.9"}}}},
         "The workspace version does not match the installed engine."},
        {"not JSON", Json{{"helloText", "hello\n"}}, "Expected decimal digits at byte 0"},
        {"exit before the hello", Json{{"helloText", ""}, {"exit", 0}}, "Workspace backend disconnected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            start(c.script);
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // The constructor threw, so there is no workspace object whose close() or destructor could
        // clean up. The failed start itself must have ended the session and left no child process
        // behind.
        EXPECT_EQ(host.openSessions(), 0u);
        EXPECT_TRUE(hasNoChildren());
    }
}

TEST_P(WorkspaceTest, CloseStopsTheBackend) {
    // An empty script is enough here: without a "hello" entry the backend still sends an
    // acceptable one, or start would throw.
    auto workspace = start(Json::Object{});
    workspace->close();
    EXPECT_FALSE(workspace->hasBackend());
    EXPECT_FALSE(workspace->running());
    // Closing leads to the same result as a dead backend: nullopt and no exception.
    EXPECT_EQ(workspace->tryOp("status"), std::nullopt);
    EXPECT_EQ(host.openSessions(), 0u);
}

// The lambda names the instances, so a case shows up as
// Modes/WorkspaceTest.CloseStopsTheBackend/Direct for false and with /Hosted for true.
INSTANTIATE_TEST_SUITE_P(Modes, WorkspaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hosted" : "Direct"; });

class HostedWorkspaceTest : public BackendFixture {
protected:
    // Builds the snapshot that fromLauncher reads: channel id, project file, hello and pinned
    // runtime. The id is a Json value so that a test can pass null, for a workspace without a
    // backend, or a number that must be refused.
    Json active(Json id, const std::string& file = "/home/me/Game/Game.korvelproj") {
        hub::Runtime runtime = makeRuntime();
        return Json{{"file", file},
                    {"hello", {{"protocol", 1}, {"tools", kTools}, {"version", kVersion}}},
                    {"id", std::move(id)},
                    {"runtime", hub::installJson(runtime)}};
    }

    TestHost host;
};

TEST_F(HostedWorkspaceTest, HostErrorReplyReachesTheCallerUnchanged) {
    hub::mcp::Workspace workspace(root / "Game.korvelproj", makeRuntime(), false, false, &host.channel());
    // An error reply to "running" surfaces as a runtime_error with the host's text.
    host.cannedReply("running", Json{{"error", "The adapter lost track of it."}});
    try {
        workspace.running();
        ADD_FAILURE() << "answered";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The adapter lost track of it.");
    }
    // For a tool call the host's error is wrapped in a BackendError of kind "transport" and the
    // workspace closes: its channel drops to 0 and the last request the host saw is a close of
    // channel 1.
    host.cannedReply("request", Json{{"error", "Backend write failed."}});
    const hub::mcp::BackendError failed = backendFailure([&] { workspace.callTool("scene_read", Json::Object{}); });
    EXPECT_STREQ(failed.what(), "Backend write failed.");
    EXPECT_EQ(failed.data(), (Json{{"kind", "transport"}}));
    EXPECT_EQ(workspace.channel(), 0);
    EXPECT_EQ(host.requests().back(), (Json{{"id", 1}, {"op", "close"}}));
}

TEST_F(HostedWorkspaceTest, OpenReplyWithoutAPositiveChannelIsRefused) {
    // 0 already means "no channel" inside a workspace, so only ids from 1 up can name a session.
    for (const Json& id : {Json(0), Json(-3)}) {
        host.cannedReply("open", Json{{"hello", "{}"}, {"id", id}});
        try {
            hub::mcp::Workspace(root / "Game.korvelproj", makeRuntime(), false, false, &host.channel());
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid workspace channel");
        }
    }
}

TEST_F(HostedWorkspaceTest, FailedCloseRequestIsIgnored) {
    auto workspace = hub::mcp::Workspace::fromLauncher(active(Json(7)), false, host.channel());
    // The host refuses the close, yet close() must not throw and still has to forget the channel.
    // The log with a single entry also shows that fromLauncher sent the host nothing.
    host.cannedReply("close", Json{{"error", "Unknown channel."}});
    workspace->close();
    EXPECT_EQ(workspace->channel(), 0);
    EXPECT_EQ(host.requests(), (std::vector<Json>{Json{{"id", 7}, {"op", "close"}}}));
}

TEST_F(HostedWorkspaceTest, SnapshotRebuildsTheWorkspaceWithoutStartingAnything) {
    auto workspace = hub::mcp::Workspace::fromLauncher(active(Json(5)), false, host.channel());
    EXPECT_EQ(workspace->channel(), 5);
    EXPECT_EQ(workspace->projectFile(), "/home/me/Game/Game.korvelproj");
    EXPECT_EQ(workspace->runtime().version, kVersion);
    EXPECT_EQ(workspace->tools(), kTools);
    // A null id is valid and gives a workspace that has no backend attached.
    auto unattached = hub::mcp::Workspace::fromLauncher(active(Json()), false, host.channel());
    EXPECT_FALSE(unattached->hasBackend());
    // A guest workspace has no project file, so its snapshot carries an empty path.
    auto guest = hub::mcp::Workspace::fromLauncher(active(Json(2), ""), true, host.channel());
    EXPECT_EQ(guest->projectFile(), "");
    // Both are destroyed before the log is checked. After leaveWithHost the destructors must not
    // send a close, which would end sessions that are meant to stay with the host.
    workspace->leaveWithHost();
    guest->leaveWithHost();
    workspace.reset();
    guest.reset();
    EXPECT_TRUE(host.requests().empty());
    EXPECT_TRUE(runs().empty());
}

TEST_F(HostedWorkspaceTest, BadSnapshotsAreRefused) {
    struct Case {
        const char* name;
        Json active;
        bool guest;
        const char* message;
    };
    // Each case starts from a valid snapshot and breaks one thing. The file has to match the mode:
    // a guest needs an empty path, any other workspace an absolute one, so an empty and a relative
    // path are both refused.
    Json notReady = active(Json(1));
    notReady.at("runtime").at("ready") = Json(false);
    const Case cases[] = {
        {"channel 0", active(Json(0)), false, "Invalid workspace channel"},
        {"engine not ready", notReady, false, "Invalid pinned workspace engine"},
        {"guest with a file", active(Json(1)), true, "Invalid workspace project"},
        {"relative file", active(Json(1), "Game/Game.korvelproj"), false, "Invalid workspace project"},
        {"no file", active(Json(1), ""), false, "Invalid workspace project"},
        {"no id",
         [&] {
             // The property is erased, not set to null, because a null id is accepted as "no
             // backend" while an absent one is an error.
             Json value = active(Json(1));
             value.asObject().erase("id");
             return value;
         }(),
         false, "Missing JSON property 'id'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            hub::mcp::Workspace::fromLauncher(c.active, c.guest, host.channel());
            ADD_FAILURE() << "rebuilt";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Refusing a snapshot leaves the host alone: no close is sent even for those that name channel
    // 1.
    EXPECT_TRUE(host.requests().empty());
}

TEST_F(HostedWorkspaceTest, HostRefusesAThirdSession) {
    const hub::Runtime runtime = makeRuntime();
    // Both sessions stay open until the end of the test, because the two objects are still in
    // scope when the third one is tried.
    hub::mcp::Workspace first(root / "Game.korvelproj", runtime, false, false, &host.channel());
    hub::mcp::Workspace second(root / "Game.korvelproj", runtime, false, false, &host.channel());
    EXPECT_EQ(second.channel(), 2);
    try {
        hub::mcp::Workspace(root / "Game.korvelproj", runtime, false, false, &host.channel());
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Incompatible Korvel MCP adapter");
    }
}

TEST_F(BackendFixture, CatalogRunWritesTheHelloAndExits) {
    const hub::Runtime runtime = makeRuntime(scripted(Json::Object{}));
    // The whole output has to parse as one JSON document, so the catalogue run may print nothing
    // besides its hello.
    const Json hello = Json::parse(runForOutput(hub::mcp::backendCommand(runtime, true, false, false), {}, 15000));
    EXPECT_EQ(hub::mcp::validateCatalog(runtime, hello), kTools);
    EXPECT_EQ(runs().at(0).at("args"), (Json{Json::Array{"--catalog"}}));
}

TEST_F(BackendFixture, LaunchFailureOfTheBackendPropagates) {
    hub::Runtime runtime = makeRuntime();
    runtime.bin = root / "missing";
    try {
        hub::mcp::Workspace(root / "Game.korvelproj", runtime, false, false, nullptr);
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // rest of the message is left open and printed when the check fails.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot launch KorvelWorkspace", 0), 0u) << error.what();
    }
}

}  // namespace
}  // namespace korvel::testing
