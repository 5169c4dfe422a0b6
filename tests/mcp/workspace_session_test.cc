// The tools a session of the built KorvelMcp offers with an engine installed: the default
// engine's catalog, the workspace tools, engine tool results and their failures, and the
// list-changed notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mcp/mcp_server_fixture.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

// The hint decides whether a --read-only server offers the tool: scenario and boom, marked false
// below, disappear there.
Json tool(const std::string& name, bool readOnly) {
    return Json{{"annotations", {{"readOnlyHint", readOnly}}},
                {"description", "Engine tool " + name},
                {"inputSchema", {{"type", "object"}}},
                {"name", name}};
}

// Protocol 1 is the one the hub accepts, and the version has to equal that of the engine that
// sends it.
Json hello(const std::string& version, const Json::Array& tools) {
    return Json{{"protocol", 1}, {"tools", tools}, {"version", version}};
}

// The default engine's backend: a few tools, with scripted answers to some of them.
Json engineScript(const std::string& version) {
    // A reply is chosen by "call:" and the tool's name. scene_read has none, so the backend echoes
    // the request it received, which lets a test see what the server passed on. The scenario reply
    // is a normal result that reports a failed status, while boom is an error with its own kind
    // and detail.
    return Json{
        {"hello", hello(version, {tool("project_info", true), tool("scene_read", true), tool("scenario", false),
                                  tool("capture", true), tool("count", true), tool("boom", false)})},
        {"replies",
         {{"call:scenario", {{"reply", {{"result", {{"status", "failed"}}}}}}},
          {"call:capture", {{"reply", {{"result", {{"image", "iVBORw0K"}, {"size", 2}}}}}}},
          {"call:count", {{"reply", {{"result", 5}}}}},
          {"call:boom",
           {{"reply", {{"detail", {{"holder", "editor"}}}, {"error", "Scene is locked."}, {"kind", "locked"}}}}},
          {"call:project_info", {{"reply", {{"result", {{"name", "Orbit"}}}}}}}}}};
}

// Keeps the order of the response, so comparisons with the result also check the order of the
// tools.
std::vector<std::string> toolNames(const Json& listResponse) {
    std::vector<std::string> names;
    for (const Json& entry : listResponse.at("result").at("tools").asArray())
        names.push_back(entry.at("name").asString());
    return names;
}

std::vector<std::string> withHubTools(std::vector<std::string> engineTools) {
    // The hub's own tools come first in this fixed order and the engine's follow in the order of
    // its hello. A tool added to the hub has to be added here as well, or each full listing fails.
    std::vector<std::string> names{
        "hub_projects",        "hub_installs",     "hub_releases",   "hub_resolve",       "hub_open",
        "hub_create",          "hub_clone",        "hub_track",      "hub_favorite",      "hub_pin",
        "hub_install",         "cloud_whoami",     "cloud_projects", "cloud_members",     "cloud_checkout",
        "cloud_connect",       "cloud_disconnect", "cloud_pull",     "workspace_connect", "workspace_status",
        "workspace_disconnect"};
    names.insert(names.end(), engineTools.begin(), engineTools.end());
    return names;
}

// An object result is sent twice, as serialized text and as structured content. Errors have the
// same shape and differ in the flag.
Json textResult(const Json& structured, bool isError) {
    return Json{{"content", Json::Array{Json{{"text", structured.dump()}, {"type", "text"}}}},
                {"isError", isError},
                {"structuredContent", structured}};
}

// The URI is the fixed prefix plus the tool's name, and resources/read uses the same form to pick
// the tool to call.
Json resourceEntry(const std::string& name) {
    return Json{{"mimeType", "application/json"}, {"name", name}, {"uri", "korvel://workspace/" + name}};
}

class WorkspaceSessionTest : public McpServerTest {
protected:
    void SetUp() override {
        // The base fixture goes first, before an engine and a project are added to what it
        // prepares.
        McpServerTest::SetUp();
        addEngine("1.4.0", engineScript("1.4.0"));
        manifest = writeProject(root / "Orbit");
    }
    Json connectArguments() const { return Json{{"project", manifest.string()}}; }

    // The path that writeProject returns. It is what agents pass as the project argument, and what
    // the backend receives in its open request.
    std::filesystem::path manifest;
};

TEST_F(WorkspaceSessionTest, TheDefaultEngineCatalogIsListedWithoutStartingASession) {
    const McpRun run =
        serve({}, initializeLine() + "\n" + methodLine(1, "tools/list") + "\n" + methodLine(2, "resources/list") +
                      "\n" + callLine(3, "scene_read") + "\n" + methodLine(4, "tools/list") + "\n" +
                      methodLine(5, "resources/read", {{"uri", "korvel://workspace/project_info"}}) + "\n");
    ASSERT_EQ(run.lines.size(), 6u) << run.errors;
    EXPECT_EQ(
        run.lines[5],
        R"({"error":{"code":-32602,"message":"Select a project with workspace_connect first"},"id":5,"jsonrpc":"2.0"})");
    EXPECT_EQ(toolNames(Json::parse(run.lines[1])),
              withHubTools({"project_info", "scene_read", "scenario", "capture", "count", "boom"}));
    // One entry is compared whole, to show that description, schema and annotations pass through
    // unchanged and not just the name.
    EXPECT_EQ(Json::parse(run.lines[1]).at("result").at("tools").asArray().back(), tool("boom", false));
    // Being read-only is not enough to be a resource: capture and count carry the hint too but are
    // absent here.
    EXPECT_EQ(Json::parse(run.lines[2]).at("result"),
              (Json{{"resources", Json::Array{resourceEntry("project_info"), resourceEntry("scene_read")}}}));
    EXPECT_EQ(
        Json::parse(run.lines[3]).at("result"),
        textResult(Json{{"error", "Select a project with workspace_connect first."}, {"kind", "disconnected"}}, true));
    // One catalog run at the start serves every list while the default engine stays.
    EXPECT_EQ(runsWith("--catalog"), 1u);
    // Neither listing nor the refused calls may start a session backend.
    EXPECT_EQ(runsWith("--stdio"), 0u);
}

TEST_F(WorkspaceSessionTest, EngineToolsAnswerThroughTheConnectedBackend) {
    // The steps share one session and depend on their order. The first connect sends the backend
    // an open request; step 9 connects to the same project again and sends connect to the backend
    // already running. Step 10 has a number as the project and is refused for its arguments. After
    // the disconnect in step 11, the last call finds no session.
    struct Step {
        std::string line;
        // The result member of the whole response. A scenario with status failed is marked as an
        // error although the backend returned it as a result. An image moves into a content block
        // of its own and leaves null behind: {"image":"iVBORw0K","size":2} becomes
        // {"image":null,"size":2}. For a backend error, the kind stands beside the message and is
        // also merged into the detail, so {"holder":"editor"} gains "kind":"locked".
        Json result;
    } steps[] = {
        {callLine(1, "workspace_connect", connectArguments()),
         textResult(Json{{"request", {{"agent", "MCP"}, {"op", "open"}, {"project", manifest.string()}}}}, false)},
        {callLine(2, "scene_read", {{"path", "main"}}),
         textResult(Json{{"request", {{"args", {{"path", "main"}}}, {"op", "call"}, {"tool", "scene_read"}}}}, false)},
        {callLine(3, "scenario"), textResult(Json{{"status", "failed"}}, true)},
        {callLine(4, "capture"),
         Json{{"content", Json::Array{Json{{"data", "iVBORw0K"}, {"mimeType", "image/png"}, {"type", "image"}},
                                      Json{{"text", R"({"image":null,"size":2})"}, {"type", "text"}}}},
              {"isError", false},
              {"structuredContent", {{"image", nullptr}, {"size", 2}}}}},
        // Only an object can be structured content; any other result is its text alone.
        {callLine(5, "count"),
         Json{{"content", Json::Array{Json{{"text", "5"}, {"type", "text"}}}}, {"isError", false}}},
        {callLine(6, "boom"), textResult(Json{{"detail", {{"holder", "editor"}, {"kind", "locked"}}},
                                              {"error", "Scene is locked."},
                                              {"kind", "locked"}},
                                         true)},
        {methodLine(7, "resources/read", {{"uri", "korvel://workspace/project_info"}}),
         Json{{"contents", Json::Array{Json{{"mimeType", "application/json"},
                                            {"text", R"({"name":"Orbit"})"},
                                            {"uri", "korvel://workspace/project_info"}}}}}},
        {callLine(8, "workspace_status"), textResult(Json{{"request", {{"op", "status"}}}}, false)},
        {callLine(9, "workspace_connect", connectArguments()),
         textResult(Json{{"request", {{"op", "connect"}}}}, false)},
        {callLine(10, "workspace_connect", {{"project", 7}}),
         textResult(Json{{"error", "Expected a string for project"}, {"kind", "arguments"}}, true)},
        {callLine(11, "workspace_disconnect"), textResult(Json{{"connected", false}}, false)},
        {callLine(12, "scene_read"),
         textResult(Json{{"error", "Select a project with workspace_connect first."}, {"kind", "disconnected"}}, true)},
    };
    const std::unique_ptr<McpChild> server = start();
    server->exchange(initializeLine());
    for (const Step& step : steps) {
        const std::vector<std::string> answer = server->exchange(step.line);
        // The first line of an exchange is the reply itself; the step's request is printed when
        // the comparison fails.
        EXPECT_EQ(Json::parse(answer[0]).at("result"), step.result) << step.line;
        if (step.line == steps[0].line) {
            // Checked right after the first connect, so the backend has been started by the time
            // the agent gets the answer.
            EXPECT_EQ(runsWith("--stdio"), 1u);
        }
    }
    server->closeInput();
    // End of input is the normal way to finish, so the server has to exit with 0.
    EXPECT_EQ(server->wait(), 0);
    // Still one run after both connects: the second one did not start another backend.
    EXPECT_EQ(runsWith("--stdio"), 1u);
    // Disconnecting brought the default catalog back.
    EXPECT_EQ(runsWith("--catalog"), 2u);
    EXPECT_EQ(readText(root / "server.err"), "");
}

TEST_F(WorkspaceSessionTest, ListsThatTheAgentFetchedAnnounceTheirChanges) {
    addEngine("2.0.0", Json{{"hello", hello("2.0.0", {tool("scene_read", true), tool("changes", true)})}});
    // Pins the project to the second engine. 1.4.0 stays the default, so connecting replaces the
    // listed catalog and disconnecting brings the earlier one back.
    writeText(root / "Orbit" / "KorvelVersion.txt", "2.0.0\n");
    const std::string tools = R"({"jsonrpc":"2.0","method":"notifications/tools/list_changed"})";
    const std::string resources = R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})";

    const std::unique_ptr<McpChild> unlisted = start();
    unlisted->exchange(initializeLine());
    unlisted->exchange(callLine(1, "workspace_connect", connectArguments()));
    unlisted->closeInput();
    // What is left after the two replies must be empty, although the catalog did change on
    // connecting.
    EXPECT_EQ(unlisted->rest(), "") << "nothing was listed, so nothing changed for the agent";

    const std::unique_ptr<McpChild> server = start();
    server->exchange(initializeLine());
    server->exchange(methodLine(1, "tools/list"));
    // Asks for two lines: the reply and one notification. The resources changed as well, but this
    // agent has not listed them yet, so just the tools are announced.
    std::vector<std::string> answer = server->exchange(callLine(2, "workspace_connect", connectArguments()), 2);
    EXPECT_EQ(answer[1], tools);
    EXPECT_EQ(toolNames(server->request(methodLine(3, "tools/list"))), withHubTools({"scene_read", "changes"}));
    EXPECT_EQ(Json::parse(server->exchange(methodLine(4, "resources/list"))[0]).at("result"),
              (Json{{"resources", Json::Array{resourceEntry("scene_read"), resourceEntry("changes")}}}));
    // Three lines now, because both lists have been fetched since. The reply comes before the
    // notifications, so the agent gets its answer first.
    answer = server->exchange(callLine(5, "workspace_disconnect"), 3);
    EXPECT_EQ(Json::parse(answer[0]).at("id"), Json(5));
    EXPECT_EQ(answer[1], tools);
    EXPECT_EQ(answer[2], resources);
    // The same list again changes nothing.
    server->send(callLine(6, "workspace_disconnect"));
    // The ping marks the end: its answer directly after reply 6 proves that no notification was
    // sent in between.
    server->send(methodLine(7, "ping"));
    EXPECT_EQ(Json::parse(server->readLine()).at("id"), Json(6));
    EXPECT_EQ(Json::parse(server->readLine()).at("id"), Json(7));
}

TEST_F(WorkspaceSessionTest, ANewDefaultEngineIsCatalogedAtTheNextList) {
    const std::filesystem::path newer =
        addEngine("2.0.0", Json{{"hello", hello("2.0.0", {tool("scene_read", true), tool("changes", true)})}});
    const std::unique_ptr<McpChild> server = start();
    server->exchange(initializeLine());
    server->exchange(methodLine(1, "tools/list"));
    server->exchange(methodLine(2, "resources/list"));
    // Changes the default from outside the server, through the shared storage, while the server is
    // running. It gets no message about this and has to notice at the next list request.
    makeHub(storage).setDefault(newer);
    // The tools reply already carries the new list, so no notice about tools is due. The resources
    // were fetched from the old engine, so they are announced.
    const std::vector<std::string> listed = server->exchange(methodLine(3, "tools/list"), 2);
    EXPECT_EQ(toolNames(Json::parse(listed[0])), withHubTools({"scene_read", "changes"}));
    EXPECT_EQ(listed[1], R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})");
    // Fetching the resources brings the agent up to date again, and the ping shows that nothing
    // further is sent.
    server->send(methodLine(4, "resources/list"));
    server->send(methodLine(5, "ping"));
    EXPECT_EQ(Json::parse(server->readLine()).at("result"),
              (Json{{"resources", Json::Array{resourceEntry("scene_read"), resourceEntry("changes")}}}));
    EXPECT_EQ(Json::parse(server->readLine()).at("id"), Json(5)) << "the resources were sent, so nothing is due";
    // One catalog run for each of the two default engines; the repeated lists cause no more.
    EXPECT_EQ(runsWith("--catalog"), 2u);
}

TEST_F(WorkspaceSessionTest, AChangedPinIsAMismatchOrAMissingVersion) {
    addEngine("2.0.0", engineScript("2.0.0"));
    writeText(root / "Orbit" / "KorvelVersion.txt", "2.0.0\n");
    for (const bool readOnly : {false, true}) {
        // The previous pass leaves the pin at 9.9.9, so it has to be put back before the next
        // server connects.
        writeText(root / "Orbit" / "KorvelVersion.txt", "2.0.0\n");
        const std::unique_ptr<McpChild> server =
            start(readOnly ? std::vector<std::string>{"--read-only"} : std::vector<std::string>{});
        server->exchange(initializeLine());
        const Json opened = server->request(callLine(1, "workspace_connect", connectArguments()));
        EXPECT_EQ(opened.at("result").at("isError"), Json(false));

        // Moves the pin to another installed engine while the 2.0.0 session is open. The switch is
        // refused and the agent is told to disconnect first, with the newly pinned version given
        // as requested.
        writeText(root / "Orbit" / "KorvelVersion.txt", "1.4.0\n");
        EXPECT_EQ(server->request(callLine(2, "workspace_connect", connectArguments())).at("result"),
                  textResult(Json{{"detail", {{"kind", "version_mismatch"}, {"requested", "1.4.0"}}},
                                  {"error", "The selected engine changed. Disconnect before switching versions."},
                                  {"kind", "version_mismatch"}},
                             true));

        // No engine of this version is installed, so the failure has a different kind and names
        // the version to install.
        writeText(root / "Orbit" / "KorvelVersion.txt", "9.9.9\n");
        const Json missing =
            server->request(callLine(3, "workspace_connect", connectArguments())).at("result").at("structuredContent");
        EXPECT_EQ(missing.at("kind"), Json("missing_version"));
        EXPECT_EQ(missing.at("version"), Json("9.9.9"));
        // A server that may write adds a ready-made hub_install call with the missing version as
        // its argument. A read-only one leaves it out, because the agent would be pointed to a
        // tool it cannot call.
        if (readOnly) {
            EXPECT_FALSE(missing.contains("install")) << "hub_install is not offered to a read-only agent";
        } else {
            EXPECT_EQ(missing.at("install"), (Json{{"arguments", {{"version", "9.9.9"}}}, {"name", "hub_install"}}));
        }
        // The failed switches left the first session connected.
        EXPECT_EQ(server->request(callLine(4, "workspace_status")).at("result").at("structuredContent"),
                  (Json{{"request", {{"op", "status"}}}}));
    }
}

TEST_F(WorkspaceSessionTest, OnlyAFailedStatusMakesAScenarioResultAnError) {
    // The four results come close to a failure without being one: another text, a number, an array
    // that contains "failed", and a result that is itself such an array. Just the text "failed"
    // directly under status counts, as the scenario step of the earlier test shows.
    struct Case {
        std::string version;
        Json result;
        bool isError;
    } cases[] = {
        {"2.0.1", Json{{"status", "passed"}}, false},
        {"2.0.2", Json{{"status", 3}}, false},
        {"2.0.3", Json{{"status", Json::Array{"failed"}}}, false},
        {"2.0.4", Json::Array{"failed"}, false},
    };
    // Started before the case engines exist, so each connect has to find an engine that was added
    // while the server was running.
    const std::unique_ptr<McpChild> server = start();
    server->exchange(initializeLine());
    int id = 1;
    for (const Case& c : cases) {
        Json script = engineScript(c.version);
        // Replaces one scripted answer and keeps the rest. A script belongs to an engine, which is
        // why each case has its own version.
        script.at("replies").member("call:scenario") = Json{{"reply", {{"result", c.result}}}};
        addEngine(c.version, script);
        // Pins a separate project to the case's engine, so connecting to that project selects the
        // matching script.
        const std::filesystem::path project = writeProject(root / c.version, "Orbit", 3, c.version);
        // Moves on to the next project without a disconnect. The text check below would fail if
        // the calls still reached the previous backend.
        server->request(callLine(id++, "workspace_connect", {{"project", project.string()}}));
        const Json answer = server->request(callLine(id++, "scenario")).at("result");
        EXPECT_EQ(answer.at("isError"), Json(c.isError)) << c.version;
        // The text block is the serialized result even when it is an array and so has no
        // structured form.
        EXPECT_EQ(answer.at("content").asArray().at(0).at("text"), Json(c.result.dump())) << c.version;
    }
}

TEST_F(WorkspaceSessionTest, AReadOnlyBackendRunsReadOnlyAndOffersOnlyReadingTools) {
    const std::unique_ptr<McpChild> server = start({"--read-only"});
    server->exchange(initializeLine());
    // The hub tools that change something are gone, and so are scenario and boom from the engine.
    // Connecting and disconnecting remain, since without them no engine tool could be used.
    EXPECT_EQ(toolNames(server->request(methodLine(1, "tools/list"))),
              (std::vector<std::string>{"hub_projects", "hub_installs", "hub_releases", "hub_resolve", "cloud_whoami",
                                        "cloud_projects", "cloud_members", "workspace_connect", "workspace_status",
                                        "workspace_disconnect", "project_info", "scene_read", "capture", "count"}));
    server->exchange(callLine(2, "workspace_connect", connectArguments()));
    const std::vector<std::vector<std::string>> runs = backendRuns();
    // The last run is the session's, after the catalog run for the list. The limit is passed on to
    // the backend too, so it does not rest on the shortened tool list alone.
    EXPECT_EQ(runs.back(), (std::vector<std::string>{"--stdio", "--read-only"}));
}

}  // namespace
}  // namespace korvel::testing
