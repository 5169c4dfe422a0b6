// The KorvelMcp command line: what starts a session and what ends the program at once with
// its message on standard error and nothing on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mcp/mcp_server_fixture.h"

namespace korvel::testing {
namespace {

using McpOptionsTest = McpServerTest;

// Builds a name whose length in bytes is three times `count`, since the euro sign takes three
// bytes in UTF-8. euros(21) is 63 bytes and passes the agent name limit of 64. euros(22) is 66
// bytes and is refused although it has just 22 characters, so the limit counts bytes.
std::string euros(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xE2\x82\xAC";
    return text;
}

TEST_F(McpOptionsTest, OptionsStartTheSessionOrEndItWithTheirMessage) {
    const std::string usage = "Use korvel mcp [--agent NAME] [--read-only] [--invite-file PATH]\n";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        // The whole of standard error, final newline included, because the comparison is for
        // equality.
        std::string errors;
    } cases[] = {
        {{}, 0, ""},
        {{"--agent", std::string(64, 'a')}, 0, ""},
        {{"--agent", std::string(65, 'a')}, 1, "Use a short agent name\n"},
        {{"--agent", euros(22)}, 1, "Use a short agent name\n"},
        {{"--agent", euros(21)}, 0, ""},
        {{"--agent", std::string(65, 'a'), "--agent", "Codex"}, 0, ""},
        {{"--agent"}, 1, "Missing adapter option\n"},
        {{"--agent", ""}, 1, "Missing adapter option\n"},
        {{"--invite-file", ""}, 1, "Missing adapter option\n"},
        {{"--invite-file"}, 1, "Missing adapter option\n"},
        {{"--invite-file", "a.invite", "--invite-file", "b.invite"}, 1, usage},
        {{"--read-only", "--read-only"}, 0, ""},
        {{"--read-only", "--hosted-v1"}, 1, usage},
        {{"--hosted"}, 1, usage},
        {{"read-only"}, 1, usage},
    };
    for (const Case& c : cases) {
        // With empty input an accepted command line meets the end of input at once, so it exits
        // with 0 and prints nothing. A refused one is told apart by its exit code 1 and its
        // message.
        const McpRun run = serve(c.arguments, "");
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << shown;
        EXPECT_EQ(run.errors, c.errors) << shown;
        EXPECT_TRUE(run.lines.empty()) << shown;
    }
}

// The option is given twice and the later value, Codex, must be the one that reaches the backend.
TEST_F(McpOptionsTest, TheAgentNameGoesToTheBackendWithTheOpenRequest) {
    addEngine("1.4.0");
    const std::filesystem::path manifest = root / "Orbit" / "Game.korvelproj";
    writeText(manifest, "korvel-project 3\nname \"Orbit\"\n");
    const McpRun run =
        serve({"--agent", "First", "--agent", "Codex"},
              initializeLine() + "\n" + callLine(1, "workspace_connect", {{"project", manifest.string()}}) + "\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.errors;
    const Json result = Json::parse(run.lines[1]).at("result").at("structuredContent");
    EXPECT_EQ(result, (Json{{"request", {{"agent", "Codex"}, {"op", "open"}, {"project", manifest.string()}}}}));
}

}  // namespace
}  // namespace korvel::testing
