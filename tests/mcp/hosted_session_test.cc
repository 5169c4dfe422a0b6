// The built KorvelMcp under a host: the lifecycle lines, the failures that end it, and a
// session carried over to a second server through its snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mcp/hosted_driver.h"
#include "tests/mcp/mcp_server_fixture.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

// Speaks for the launcher to a server started with --hosted-v1: both sides exchange one JSON
// object per line, told apart by "op". The server says ready, waits for init and answers prepared,
// and then takes dispatch and snapshot lines until its input closes. An agent's JSON-RPC line
// travels as a string inside a dispatch, and its answers come back as strings in the result. The
// last test passes the state of one server to the init of another, while HostedBackends keeps the
// backend open between them.
const char* const kReady = R"({"op":"ready","protocol":1,"version":"0.4.7"})";
const char* const kFreshInit = R"({"op":"init","state":null})";
const char* const kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

using HostedSessionTest = McpServerTest;

TEST_F(HostedSessionTest, AFreshSessionIsPreparedAndServesDispatchedLines) {
    const std::unique_ptr<McpChild> server = start({"--hosted-v1", "--read-only"});
    EXPECT_EQ(server->readLine(), kReady);
    EXPECT_EQ(server->exchange(kFreshInit)[0], R"({"op":"prepared"})");
    // The carriage return at the end of the agent's line does no harm: the ping is answered as if
    // it were not there.
    EXPECT_EQ(server->exchange(Json{{"line", std::string(kPing) + "\r"}, {"op", "dispatch"}}.dump())[0],
              R"({"lines":["{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}"],"op":"result"})");
    // A notification gets no JSON-RPC answer, but its dispatch still gets a result line with an
    // empty list, so the host isn't left waiting.
    EXPECT_EQ(server->exchange(R"({"line":"{\"jsonrpc\":\"2.0\",\"method\":\"x\"}","op":"dispatch"})")[0],
              R"({"lines":[],"op":"result"})");
    // After init, the end of input is a normal end with exit code 0. The first case of the next
    // test closes before init and gets 1.
    server->closeInput();
    EXPECT_EQ(server->wait(), 0);
    EXPECT_EQ(readText(root / "server.err"), "");
}

TEST_F(HostedSessionTest, ABrokenLifecycleEndsTheServerWithItsMessage) {
    struct Case {
        std::vector<std::string> hostLines;  // after the ready line
        std::string errors;
    } cases[] = {
        {{}, "MCP launcher disconnected\n"},
        {{R"({"op":"dispatch","line":""})"}, "Expected MCP launcher initialization\n"},
        {{R"({"op":"init"})"}, "Missing JSON property 'state'\n"},
        {{R"({"error":"Incompatible Korvel MCP adapter"})"}, "Incompatible Korvel MCP adapter\n"},
        {{kFreshInit, R"({"op":"stop"})"}, "Unknown MCP launcher operation\n"},
        {{kFreshInit, "[1]"}, "Unknown MCP launcher operation\n"},
        {{kFreshInit, "{"}, "Expected JSON string at byte 1\n"},
        {{R"({"op":"init","state":{"format":2,"agent":"MCP","readOnly":false,"guest":false,"inviteFile":"","initialized":true,"listedTools":false,"listedResources":false,"active":null}})"},
         "Incompatible MCP session\n"},
        {{R"({"op":"init","state":{"format":1,"agent":"MCP","readOnly":true,"guest":false,"inviteFile":"","initialized":true,"listedTools":false,"listedResources":false,"active":null}})"},
         "Incompatible MCP session\n"},
    };
    // Each case needs its own server, because the failure ends the process. In the last two cases
    // the snapshot itself is at fault: one has format 2, the other has format 1 but readOnly true
    // against a server started without --read-only.
    for (const Case& c : cases) {
        const std::unique_ptr<McpChild> server = start({"--hosted-v1"});
        EXPECT_EQ(server->readLine(), kReady);
        for (const std::string& line : c.hostLines) server->send(line);
        server->closeInput();
        // Waiting for the exit first means the error text is complete when it is read.
        EXPECT_EQ(server->wait(), 1) << c.errors;
        EXPECT_EQ(readText(root / "server.err"), c.errors);
    }
}

TEST_F(HostedSessionTest, AGuestSnapshotWithoutAWorkspaceIsRefused) {
    // The snapshot agrees with these arguments on guest and invite file, so what remains to refuse
    // is the null active workspace.
    const std::unique_ptr<McpChild> server = start({"--hosted-v1", "--invite-file", "invite.json"});
    EXPECT_EQ(server->readLine(), kReady);
    server->send(
        R"({"op":"init","state":{"format":1,"agent":"MCP","readOnly":false,"guest":true,"inviteFile":"invite.json","initialized":true,"listedTools":true,"listedResources":false,"active":null}})");
    // The input stays open here, so the server must end on its own because of the refused state.
    EXPECT_EQ(server->wait(), 1);
    EXPECT_EQ(readText(root / "server.err"), "Invitation session has no workspace\n");
}

TEST_F(HostedSessionTest, ASnapshotCarriesTheSessionAndItsBackendToTheNextServer) {
    const Json tools = Json::Array{Json{
        {"annotations", {{"readOnlyHint", true}}}, {"inputSchema", {{"type", "object"}}}, {"name", "project_info"}}};
    const std::filesystem::path engine =
        addEngine("1.4.0", Json{{"hello", {{"protocol", 1}, {"tools", tools}, {"version", "1.4.0"}}}});
    const std::filesystem::path manifest = writeProject(root / "Orbit");
    HostedBackends host;

    const std::unique_ptr<McpChild> first = start({"--hosted-v1", "--agent", "Codex"});
    host.awaitOp(*first, "ready");
    first->send(kFreshInit);
    host.awaitOp(*first, "prepared");
    host.dispatch(*first, initializeLine());
    // Both lists are asked for before connecting, which is why the snapshot below has listedTools
    // and listedResources true.
    host.dispatch(*first, methodLine(1, "tools/list"));
    host.dispatch(*first, methodLine(2, "resources/list"));
    const std::vector<std::string> connected =
        host.dispatch(*first, callLine(3, "workspace_connect", {{"project", manifest.string()}}));
    EXPECT_EQ(Json::parse(connected.at(0)).at("result").at("isError"), Json(false));
    EXPECT_EQ(host.open(), 1u);

    first->send(R"({"op":"snapshot"})");
    const Json state = host.awaitOp(*first, "snapshot").at("state");
    first->send(R"({"op":"snapshot"})");
    EXPECT_EQ(host.awaitOp(*first, "snapshot").at("state"), state) << "a snapshot changes nothing";
    // Compared as a whole, so a missing or an extra field fails too. The engine's hello is part of
    // the state, tools included.
    const Json expected{{"active",
                         {{"file", manifest.string()},
                          {"hello", {{"protocol", 1}, {"tools", tools}, {"version", "1.4.0"}}},
                          {"id", 1},
                          {"runtime",
                           {{"bin", engine.string()},
                            {"bundled", false},
                            {"channel", "stable"},
                            {"default", true},
                            {"managed", false},
                            {"ready", true},
                            {"version", "1.4.0"}}}}},
                        {"agent", "Codex"},
                        {"format", 1},
                        {"guest", false},
                        {"initialized", true},
                        {"inviteFile", ""},
                        {"listedResources", true},
                        {"listedTools", true},
                        {"readOnly", false}};
    EXPECT_EQ(state, expected);
    first->closeInput();
    EXPECT_EQ(first->wait(), 0);
    EXPECT_EQ(host.open(), 1u) << "the ending server left its backend with the host";

    // Counted before the second server starts, so a request made at any point of the restore would
    // show.
    const std::size_t requestsBefore = host.requests.size();
    const std::unique_ptr<McpChild> second = start({"--hosted-v1", "--agent", "Codex"});
    host.awaitOp(*second, "ready");
    second->send(Json{{"op", "init"}, {"state", state}}.dump());
    host.awaitOp(*second, "prepared");
    EXPECT_EQ(host.requests.size(), requestsBefore) << "a restore asks nothing of the host";
    // The backend's text repeats the request it got, which shows that the last part of the URI
    // became the tool name, with empty arguments.
    const std::vector<std::string> read =
        host.dispatch(*second, methodLine(4, "resources/read", {{"uri", "korvel://workspace/project_info"}}));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(Json::parse(read[0]).at("result").at("contents").asArray().at(0).at("text"),
              Json(R"({"request":{"args":{},"op":"call","tool":"project_info"}})"));
    EXPECT_EQ(read[1], R"({"jsonrpc":"2.0","method":"notifications/tools/list_changed"})");
    EXPECT_EQ(read[2], R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})");
    // One editor run with --stdio for both servers: the second went on with the backend that the
    // first had started.
    EXPECT_EQ(runsWith("--stdio"), 1u);

    host.dispatch(*second, callLine(5, "workspace_disconnect"));
    EXPECT_EQ(host.open(), 0u) << "disconnecting closed the channel through the host";
    second->closeInput();
    EXPECT_EQ(second->wait(), 0);
}

}  // namespace
}  // namespace korvel::testing
