/*
 * Runs "korvel mcp" from an installation root as a child process and checks its output, its exit
 * code and the messages it exchanged with the hosted server. Unless a test copies in the built
 * server, that server is a fake: script() must set its answers before the launch, and sent() reads
 * back what it received. A session opens with init, which the server concludes with prepared; each
 * accepted agent line then becomes a dispatch, concluded by a result whose lines go to the agent.
 * Before either conclusion the server may send requests of its own, such as opening a backend, and
 * the adapter answers them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "launchers/agent_input.h"
#include "launchers/mcp_adapter.h"
#include "tests/launchers/install_root.h"
#include "tests/support/engine_folder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

// As it appears in the collected output, where each reply ends with a line end.
const std::string kRefused = std::string(hub::kAgentLineRefused) + "\n";

class McpAdapter : public InstallRoot {
protected:
    // The hosted server answers the lines it reads, in turn, with these.
    void script(Json::Array answers, Json ready = Json()) const {
        Json server{{"answers", std::move(answers)}};
        // A null ready is left out of the configuration, so the fake then announces itself in its
        // usual way. Only the test of mismatched servers passes one.
        if (!ready.isNull()) server.member("ready") = std::move(ready);
        // This rewrites the whole configuration file, so a later call replaces the earlier script,
        // as the loop over refused servers needs.
        behave(Json{{"KorvelMcp", std::move(server)}});
    }

    // What the adapter wrote to the hosted server, one message a line.
    std::vector<std::string> sent() const {
        std::vector<std::string> lines;
        std::istringstream in(readText(versionFolder() / "hosted-input.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Concludes init, as result() concludes a dispatch.
    static Json prepared() { return Json{{"op", "prepared"}}; }
    static Json result(Json::Array lines) { return Json{{"lines", std::move(lines)}, {"op", "result"}}; }
};

TEST_F(McpAdapter, LinesTooLongOrNotUtf8GetTheFixedErrorAndNeverReachTheServer) {
    // Five lines go in but only two results are scripted, because the first three lines must be
    // refused before they reach the server.
    script({prepared(), result({Json("exact")}), result({Json("after")})});
    const std::string exact(hub::AgentInput::kLineLimit, 'a');
    const std::string input = std::string(hub::AgentInput::kLineLimit + 1, 'a') + "\n" + "\xC0\xAF\n" +
                              "\xED\xA0\x80\n" + exact + "\n" + "{\"x\":1}\r\n";
    const LauncherRun run = this->run("korvel", {"mcp", "--read-only"}, input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, kRefused + kRefused + kRefused + "exact\nafter\n");
    const std::vector<std::string> lines = sent();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"op":"init","state":null})");
    EXPECT_EQ(lines[1], Json({{"line", exact}, {"op", "dispatch"}}).dump());
    EXPECT_EQ(lines[2], R"({"line":"{\"x\":1}\u000d","op":"dispatch"})");
    const std::vector<Json> runs = fakeRuns();
    // A single server process handles the whole session, and the agent's own option follows the
    // hosting one.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("args").dump(), R"(["--hosted-v1","--read-only"])");
}

TEST_F(McpAdapter, EmptyLinesAndALastLineWithoutLineEndAreDispatched) {
    // The empty line gets a result without lines, which writes nothing; "last" gets two lines. The
    // output is therefore just "b" and "c".
    script({prepared(), result({}), result({Json("b"), Json("c")})});
    const LauncherRun run = this->run("korvel", {"mcp"}, "\nlast");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "b\nc\n");
    EXPECT_EQ(sent(), (std::vector<std::string>{R"({"op":"init","state":null})", R"({"line":"","op":"dispatch"})",
                                                R"({"line":"last","op":"dispatch"})"}));
}

TEST_F(McpAdapter, AServerWhoseReadyDoesNotMatchItsFolderIsRefused) {
    struct Case {
        Json ready;
        std::string message;
    };
    // The cases are another version than the folder's, no protocol, another protocol, the wrong
    // op, a protocol given as text and a message that is no object. The text protocol fails
    // earlier, on its type, hence its different message.
    const Case cases[] = {
        {Json{{"op", "ready"}, {"protocol", 1}, {"version", "0.4.8"}}, "Incompatible Korvel MCP adapter"},
        {Json{{"op", "ready"}, {"version", kVersion}}, "Incompatible Korvel MCP adapter"},
        {Json{{"op", "ready"}, {"protocol", 2}, {"version", kVersion}}, "Incompatible Korvel MCP adapter"},
        {Json{{"op", "prepared"}, {"protocol", 1}, {"version", kVersion}}, "Incompatible Korvel MCP adapter"},
        {Json{{"op", "ready"}, {"protocol", "1"}, {"version", kVersion}}, "Expected integer"},
        {Json("[1]"), "Incompatible Korvel MCP adapter"},
    };
    for (const Case& c : cases) {
        script({prepared()}, c.ready);
        // The message goes to the error stream, so that stream is collected here.
        const LauncherRun run = runForErrors("korvel", {"mcp"}, "{}\n");
        EXPECT_EQ(run.exitCode, 1) << c.ready.dump();
        EXPECT_EQ(run.output, c.message + "\n") << c.ready.dump();
    }
}

TEST_F(McpAdapter, ServerRequestsAreServedWhileALineIsDispatched) {
    const fs::path engine = root / "engine";
    makeEngineFolder(
        engine, {names::Program::Workspace},
        Json{{"KorvelWorkspace", Json{{"helloText", "hello\n"}}}, {"log", (root / "backend.log").string()}});
    const Json open{{"args", Json::Array{Json("--stdio")}},
                    {"cwd", engine.string()},
                    {"exe", (engine / "KorvelWorkspace").string()},
                    {"op", "open"}};
    // The fake sends one answer for each line it reads: init draws prepared, the dispatch draws
    // open, and each reply of the adapter draws the next request until result concludes the
    // dispatch. That makes eight lines read: init, dispatch and six replies.
    script({prepared(), open, Json{{"id", 1}, {"line", "{\"op\":\"ping\"}"}, {"op", "request"}},
            Json{{"id", 1}, {"op", "running"}}, Json{{"id", 9}, {"op", "running"}}, Json{{"op", "unknown"}},
            Json("[1]"), result({Json("done")})});
    const LauncherRun run = this->run("korvel", {"mcp"}, "go\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "done\n");
    const std::vector<std::string> lines = sent();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], R"({"line":"go","op":"dispatch"})");
    EXPECT_EQ(lines[2], R"({"hello":"hello","id":1})");
    // The reply carries the backend's answer as text in its line member, so it is parsed twice.
    EXPECT_EQ(Json::parse(Json::parse(lines[3]).at("line").asString()).at("result").at("request").dump(),
              R"({"op":"ping"})");
    EXPECT_EQ(lines[4], R"({"running":true})");
    // Failures go back to the server as error replies and the dispatch carries on, which is why
    // "done" still reaches the agent.
    EXPECT_EQ(lines[5], R"({"error":"invalid map<K, T> key"})");
    EXPECT_EQ(lines[6], R"({"error":"Missing JSON property 'id'"})");
    EXPECT_EQ(lines[7], R"({"error":"Expected object"})");
}

TEST_F(McpAdapter, ABackendAskedForAtStartIsServedAndStoppedAtTheEnd) {
    const fs::path engine = root / "engine";
    makeEngineFolder(
        engine, {names::Program::Workspace},
        Json{{"KorvelWorkspace", Json{{"helloText", "hello\n"}}}, {"log", (root / "backend.log").string()}});
    // The open comes ahead of prepared, so it is served while the adapter is still waiting for
    // init to be concluded.
    script({Json{{"args", Json::Array{Json("--stdio")}},
                 {"cwd", engine.string()},
                 {"exe", (engine / "KorvelWorkspace").string()},
                 {"op", "open"}},
            prepared()});
    const auto started = std::chrono::steady_clock::now();
    const LauncherRun run = this->run("korvel", {"mcp"}, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    // Both children end when their input closes, well within the stop grace.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // Empty input holds no line at all, so no dispatch follows the two messages of the start.
    EXPECT_EQ(sent(), (std::vector<std::string>{R"({"op":"init","state":null})", R"({"hello":"hello","id":1})"}));
}

TEST_F(McpAdapter, AServerThatEndsDuringADispatchEndsTheAdapter) {
    // The null answer makes the fake end instead of replying to "a".
    script({prepared(), Json()});
    const LauncherRun run = runForErrors("korvel", {"mcp"}, "a\nb\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Workspace backend disconnected\n");
    // These are init and the dispatch of "a"; "b" is never sent, as the adapter has ended by then.
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(McpAdapter, TheBuiltServerAnswersTheAgentThroughTheRoot) {
    copyProgram(fs::path(KORVEL_PROGRAMS_DIR) / "KorvelMcp", versionFolder() / "KorvelMcp");
    const std::string initialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
        R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})";
    // The invalid byte is answered by the adapter itself, so the fixed error comes ahead of the
    // server's reply and the session goes on.
    const LauncherRun run = this->run("korvel", {"mcp"}, "\xFF\n" + initialize + "\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.output.substr(0, kRefused.size()), kRefused);
    // Cuts off the fixed error in front and the line end behind, which leaves one JSON text.
    const Json reply = Json::parse(run.output.substr(kRefused.size(), run.output.size() - kRefused.size() - 1));
    EXPECT_EQ(reply.at("id").asInt(), 1);
    EXPECT_TRUE(reply.contains("result")) << run.output;
}

TEST_F(McpAdapter, AnAgentThatStoppedReadingEndsTheAdapterQuietly) {
    script({prepared(), result({Json("a")}), result({Json("b")})});
    const LaunchCommand command{install() / "korvel", root, {"mcp"}};
    platform::Handle output;
    platform::Handle feed;
    platform::Handle process = launchProcess(command, false, &output, CaptureStream::Output, {}, &feed, nullptr);
    // The reading end must be closed before any input is sent. Otherwise the first answer could
    // still fit into the pipe and the second line would be dispatched.
    output.reset();
    platform::writeAll(feed, "first\nsecond\n");
    feed.reset();
    EXPECT_EQ(platform::waitExitCode(process.get()), 0);
    // The answer to the first line could not be written, so the second never reached the server.
    const std::vector<std::string> lines = sent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], R"({"line":"first","op":"dispatch"})");
}

TEST_F(McpAdapter, AResultThatIsNotLinesOfTextEndsTheAdapterWithoutAReply) {
    // The number 1 stands where a line of text is expected.
    script({prepared(), result({Json(1)})});
    // One run collects only one stream, so the scenario runs twice: nothing may reach the agent,
    // and the reason goes to the error stream.
    EXPECT_EQ(run("korvel", {"mcp"}, "a\n").output, "");
    EXPECT_EQ(runForErrors("korvel", {"mcp"}, "a\n").output, "Expected string\n");
}

}  // namespace
}  // namespace korvel::testing
