// The JSON-RPC layer of the built KorvelMcp: each line the agent sends, in order, and the exact
// lines that answer it, in a session without any engine installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mcp/mcp_server_fixture.h"

namespace korvel::testing {
namespace {

using JsonRpcTest = McpServerTest;

// Sends complete agent input to a server through serve() and compares the lines it prints, mostly
// as exact text. The large test is one script run in one session, so each step depends on those
// before it: until a plain initialize arrives, requests for lists are refused. A request that
// brings its own _meta block is answered without a session, and its result carries extra members
// such as resultType and the server info. The helpers build the expected lines with their keys in
// alphabetical order, as the server writes them.
const char* const kInstructions =
    "Use hub_projects and hub_installs for local discovery, cloud_projects for Cloud. Reuse a linked workspace. "
    "Use cloud_checkout only for a first download or an older snapshot. Before cloud_connect, cloud_disconnect or "
    "cloud_pull, call workspace_disconnect if that project is active and close its editor. On missing_version, "
    "offer the suggested hub_install call. With user approval install and retry the original operation without "
    "changing the project's pin. workspace_connect(project) selects or switches the active project, attaching to "
    "its editor or starting it headlessly. Each engine supplies its own tools. Check workspace_status if unsure. "
    "Only hub_open launches the GUI. Use public links only. Read project_info(compact=true) and scene_read after "
    "switching. Use the observed revision as base. Preview edit_scene with dryRun=true. Preserve drafts. Use "
    "scene_save with the latest base to commit your own draft. On conflict read and merge. Cloud saves use "
    "projectRevision. Publish only on explicit request.";

const char* const kServerInfo = R"({"name":"korvel","title":"Korvel","version":"0.4.7"})";
const char* const kCapabilities = R"({"resources":{"listChanged":true},"tools":{"listChanged":true}})";
// Not every version listed here is accepted in every place. A request whose _meta names 2025-11-25
// is refused, and the refusal carries this same list. An initialize that names an unknown version,
// such as 2099-01-01, or none at all is answered with 2025-11-25.
const char* const kSupported = R"(["2026-07-28","2025-11-25","2025-06-18","2025-03-26","2024-11-05"])";

// The instructions are pasted into the JSON as they are. That works as long as their text has no
// double quote or backslash, which would have to be escaped here.
std::string initializeResult(int id, const std::string& version) {
    return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{"capabilities":)" + kCapabilities +
           R"(,"instructions":")" + kInstructions + R"(","protocolVersion":")" + version + R"(","serverInfo":)" +
           kServerInfo + "}}";
}

// The id is JSON text, not a plain value: "null" gives null, "3" gives a number and "[9]" an
// array. A string id would need its own quotes. The message is pasted in without escaping too.
std::string error(const std::string& id, int code, const std::string& message) {
    return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + message + R"("},"id":)" + id +
           R"(,"jsonrpc":"2.0"})";
}

// A fragment without outer braces, to be placed inside a params object, alone or after other
// members. All three keys are needed: request 14 leaves out clientInfo and gets "Missing request
// metadata". Empty objects are enough as values.
const std::string kMeta =
    R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientInfo":{},"io.modelcontextprotocol/clientCapabilities":{}})";

// The order of the steps is part of the test. Ping is answered from the start, but lists are
// refused until request 19 initializes the session. Request 30 stands before 18 on purpose: it is
// an initialize with _meta, and 18 then shows that the session is still closed. From 19 on, the
// same kinds of request get real answers, and what fails does so for its own reason, such as an
// unknown tool or method.
TEST_F(JsonRpcTest, EachLineGetsItsExactAnswer) {
    // One line from the agent and what the server prints for it. The checks on a request run in
    // order, and the first failure decides the answer: with id [9] and a numeric method the
    // request is invalid and the id is sent back as it came, while id 1.5 with a good method fails
    // as an identifier and is answered with null.
    struct Step {
        // Sent with a newline added, so the empty string is a blank line, which is answered as a
        // parse error at byte 0 and not skipped. Byte positions count from zero: the cut-off line
        // in the second step is 11 characters long, so the error at byte 11 is at its end.
        std::string line;
        // Empty when nothing may be printed, as for the unknown notification. An array of requests
        // isn't taken apart: it gets one error with a null id.
        std::vector<std::string> answers;
    } steps[] = {
        {"", {error("null", -32700, "Expected decimal digits at byte 0")}},
        {"{\"jsonrpc\":", {error("null", -32700, "Expected decimal digits at byte 11")}},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", {R"({"id":1,"jsonrpc":"2.0","result":{}})"}},
        {"{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\r", {R"({"id":2,"jsonrpc":"2.0","result":{}})"}},
        {R"({"jsonrpc":"2.0","id":"a\"b","method":"ping"})", {R"({"id":"a\"b","jsonrpc":"2.0","result":{}})"}},
        {R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})", {error("3", -32600, "Initialize the session first")}},
        {R"({"jsonrpc":"2.0","id":4,"method":"resources/list"})", {error("4", -32600, "Initialize the session first")}},
        {R"([{"jsonrpc":"2.0","id":5,"method":"ping"}])", {error("null", -32600, "Invalid request")}},
        {R"({"jsonrpc":"1.0","id":6,"method":"ping"})", {error("6", -32600, "Invalid request")}},
        {R"({"id":7,"method":"ping"})", {error("7", -32600, "Invalid request")}},
        {R"({"jsonrpc":"2.0","id":8,"method":9})", {error("8", -32600, "Invalid request")}},
        {R"({"jsonrpc":"2.0","id":[9],"method":7})", {error("[9]", -32600, "Invalid request")}},
        {R"({"jsonrpc":"2.0","method":7})", {error("null", -32600, "Invalid request")}},
        {R"({"jsonrpc":2,"id":10,"method":"ping"})", {error("10", -32602, "Expected string")}},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", {error("null", -32600, "Invalid request identifier")}},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", {error("null", -32600, "Invalid request identifier")}},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", {error("null", -32600, "Invalid request identifier")}},
        {R"({"jsonrpc":"2.0","id":11,"method":"ping","params":[]})",
         {error("11", -32602, "Expected named parameters")}},
        {R"({"jsonrpc":"2.0","method":"no/such/thing"})", {}},
        {R"({"jsonrpc":"2.0","id":12,"method":"server/discover"})", {error("12", -32602, "Missing request metadata")}},
        {R"({"jsonrpc":"2.0","id":13,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25","io.modelcontextprotocol/clientInfo":{},"io.modelcontextprotocol/clientCapabilities":{}}}})",
         {R"({"error":{"code":-32022,"data":{"requested":"2025-11-25","supported":)" + std::string(kSupported) +
          R"(},"message":"Unsupported protocol version"},"id":13,"jsonrpc":"2.0"})"}},
        {R"({"jsonrpc":"2.0","id":14,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}}}})",
         {error("14", -32602, "Missing request metadata")}},
        {R"({"jsonrpc":"2.0","id":15,"method":"resources/templates/list","params":{)" + kMeta + "}}",
         {R"({"id":15,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":)" +
          std::string(kServerInfo) +
          R"(},"cacheScope":"private","resourceTemplates":[],"resultType":"complete","ttlMs":0}})"}},
        {R"({"jsonrpc":"2.0","id":16,"method":"ping","params":{)" + kMeta + "}}",
         {R"({"id":16,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":)" +
          std::string(kServerInfo) + R"(},"resultType":"complete"}})"}},
        {R"({"jsonrpc":"2.0","id":17,"method":"server/discover","params":{)" + kMeta + "}}",
         {R"({"id":17,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":)" +
          std::string(kServerInfo) + R"(},"cacheScope":"private","capabilities":)" + kCapabilities +
          R"(,"instructions":")" + kInstructions + R"(","resultType":"complete","serverInfo":)" + kServerInfo +
          R"(,"supportedVersions":)" + kSupported + R"(,"ttlMs":0}})"}},
        {R"({"jsonrpc":"2.0","id":30,"method":"initialize","params":{"protocolVersion":"2025-06-18",)" + kMeta + "}}",
         {R"({"id":30,"jsonrpc":"2.0","result":{"_meta":{"io.modelcontextprotocol/serverInfo":)" +
          std::string(kServerInfo) + R"(},"capabilities":)" + kCapabilities + R"(,"instructions":")" + kInstructions +
          R"(","protocolVersion":"2025-06-18","resultType":"complete","serverInfo":)" + kServerInfo + "}}"}},
        // A stateless request, initialize too, initializes nothing.
        {R"({"jsonrpc":"2.0","id":18,"method":"resources/templates/list"})",
         {error("18", -32600, "Initialize the session first")}},
        {R"({"jsonrpc":"2.0","id":19,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
         {initializeResult(19, "2025-06-18")}},
        {R"({"jsonrpc":"2.0","id":20,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})",
         {initializeResult(20, "2025-11-25")}},
        {R"({"jsonrpc":"2.0","id":21,"method":"initialize"})", {initializeResult(21, "2025-11-25")}},
        {R"({"jsonrpc":"2.0","id":22,"method":"resources/templates/list"})",
         {R"({"id":22,"jsonrpc":"2.0","result":{"resourceTemplates":[]}})"}},
        {R"({"jsonrpc":"2.0","id":23,"method":"prompts/list"})", {error("23", -32601, "Method not found")}},
        {R"({"jsonrpc":"2.0","id":24,"method":"tools/call","params":{}})",
         {error("24", -32602, "Missing JSON property 'name'")}},
        {R"({"jsonrpc":"2.0","id":25,"method":"tools/call","params":{"name":"scene_read"}})",
         {error("25", -32602, "Unknown or unavailable tool")}},
        {R"({"jsonrpc":"2.0","id":26,"method":"tools/call","params":{"name":"hub_projects","arguments":[]}})",
         {error("26", -32602, "Expected tool arguments")}},
        {R"({"jsonrpc":"2.0","id":27,"method":"resources/read","params":{"uri":"korvel://workspace/project_info"}})",
         {error("27", -32602, "Unknown resource")}},
        {R"({"jsonrpc":"2.0","id":28,"method":"resources/list"})",
         {R"({"id":28,"jsonrpc":"2.0","result":{"resources":[]}})"}},
        {R"({"jsonrpc":"2.0","id":29,"method":"tools/call","params":{"name":"workspace_status"}})",
         {R"({"id":29,"jsonrpc":"2.0","result":{"content":[{"text":"{\"connected\":false}","type":"text"}],"isError":false,"structuredContent":{"connected":false}}})"}},
    };
    std::string input;
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        // The whole script is sent as one input, so answers can be matched to steps only by their
        // order.
        input += step.line + "\n";
        expected.insert(expected.end(), step.answers.begin(), step.answers.end());
    }
    const McpRun run = serve({}, input);
    // Errors in requests are answers, not failures of the server: it goes on to the end of the
    // input, exits with 0 and writes nothing to its error output.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(run.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.lines[i], expected[i]) << "line " << i;
}

TEST_F(JsonRpcTest, TheInitializedNotificationAloneOpensTheSession) {
    // No initialize request is sent at all. The same list request is refused in the script above
    // while the session is closed, so its answer here shows that the notification opened it.
    const McpRun run = serve({}, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                                 "\n"
                                 R"({"jsonrpc":"2.0","id":1,"method":"resources/templates/list"})"
                                 "\n");
    // One line for two inputs: the notification itself is not answered.
    EXPECT_EQ(run.lines, (std::vector<std::string>{R"({"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[]}})"}));
}

TEST_F(JsonRpcTest, AStatelessToolListNeedsNoInitializeAndCarriesItsTerms) {
    // The _meta block takes the place of initialize, so this can be the first and only line of the
    // run.
    const McpRun run = serve({}, R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{)" + kMeta + "}}\n");
    ASSERT_EQ(run.lines.size(), 1u);
    // Parsed instead of compared as text, since the full tool definitions would make a very long
    // line. The result is copied out, because the parsed document is a temporary that ends with
    // this statement.
    const Json result = Json::parse(run.lines[0]).at("result");
    EXPECT_EQ(result.at("ttlMs"), Json(0));
    EXPECT_EQ(result.at("cacheScope"), Json("private"));
    EXPECT_EQ(result.at("resultType"), Json("complete"));
    EXPECT_EQ(result.at("_meta").at("io.modelcontextprotocol/serverInfo"), Json::parse(kServerInfo));
    // No engine is installed: the hub tools and the workspace tools alone.
    const Json::Array& tools = result.at("tools").asArray();
    // Checked before front() and back(), which must not be called on an empty array. The number
    // changes with each tool added or removed.
    ASSERT_EQ(tools.size(), 21u);
    EXPECT_EQ(tools.front().at("name"), Json("hub_projects"));
    EXPECT_EQ(tools.back().at("name"), Json("workspace_disconnect"));
}

TEST_F(JsonRpcTest, AReadOnlySessionListsOnlyReadingTools) {
    // This list request has no _meta, so the session must be initialized first. That makes two
    // answers, and the list is the second.
    const McpRun run = serve({"--read-only"}, initializeLine() + "\n" + methodLine(1, "tools/list") + "\n");
    ASSERT_EQ(run.lines.size(), 2u);
    std::vector<std::string> names;
    // Kept in a variable because the loop walks an array inside it. Parsing in the loop header
    // could leave the loop with a reference into a destroyed document.
    const Json listed = Json::parse(run.lines[1]);
    for (const Json& tool : listed.at("result").at("tools").asArray()) {
        names.push_back(tool.at("name").asString());
    }
    // Compared in order and in full, so a new tool appears here only if it counts as reading.
    // Tools such as hub_pin, hub_install and hub_open are gone, but the three workspace tools
    // stay, so a read-only session can still connect and disconnect.
    EXPECT_EQ(names, (std::vector<std::string>{"hub_projects", "hub_installs", "hub_releases", "hub_resolve",
                                               "cloud_whoami", "cloud_projects", "cloud_members", "workspace_connect",
                                               "workspace_status", "workspace_disconnect"}));
}

}  // namespace
}  // namespace korvel::testing
