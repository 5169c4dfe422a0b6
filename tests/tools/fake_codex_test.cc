/*
 * Runs the fake codex program as a child process and compares its standard output and exit codes
 * with fixed text. The fixture links the program into a fresh temporary home for each test, so
 * entries added by one test are not there for the next. Within a test the calls build on each
 * other: what add stores is what later get, list and remove calls see.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;

// The fake codex in root/agent, keeping its state there; answers are what the real command line
// prints, since the hub's tests read them as such.
class FakeCodexTest : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        // The base class has to run first, because it creates root, which the two calls below
        // build on.
        TempHome::SetUp();
        fs::create_directories(root / "agent");
        fs::create_symlink(korvel::testing::toolPath("fake_codex"), root / "agent" / "codex");
    }

    // Puts "mcp" in front of the given words, so {"list", "--json"} runs as "codex mcp list
    // --json" with root as its working folder.
    korvel::ProcessOutput codex(std::vector<std::string> args) const {
        args.insert(args.begin(), "mcp");
        return korvel::runCaptured({root / "agent" / "codex", root, std::move(args)}, korvel::CaptureStream::Output,
                                   1 << 20, {}, korvel::kNoTimeout);
    }
};

TEST_F(FakeCodexTest, AddedEntryShowsEveryMemberAsTheRealGetDoes) {
    EXPECT_EQ(codex({"add", "korvel", "--", "/opt/korvel", "mcp"}).output, "Added global MCP server 'korvel'.\n");
    const korvel::ProcessOutput json = codex({"get", "korvel", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    // The text is compared byte for byte, so member order, indentation and the final newline count
    // too.
    EXPECT_EQ(json.output,
              "{\n"
              "  \"disabled_reason\": null,\n"
              "  \"disabled_tools\": null,\n"
              "  \"enabled\": true,\n"
              "  \"enabled_tools\": null,\n"
              "  \"name\": \"korvel\",\n"
              "  \"startup_timeout_sec\": null,\n"
              "  \"tool_timeout_sec\": null,\n"
              "  \"transport\": {\n"
              "    \"args\": [\n"
              "      \"mcp\"\n"
              "    ],\n"
              "    \"command\": \"/opt/korvel\",\n"
              "    \"cwd\": null,\n"
              "    \"env\": null,\n"
              "    \"env_vars\": [],\n"
              "    \"type\": \"stdio\"\n"
              "  }\n"
              "}\n");
    const Json listed = Json::parse(codex({"list", "--json"}).output);
    // This has to be an ASSERT, since element 0 is read below and an empty list has none.
    ASSERT_EQ(listed.asArray().size(), 1u);
    // The list entry is derived from the get answer: the two tool lists go, auth_status is added,
    // and all other members must be equal.
    Json expected = Json::parse(json.output);
    expected.asObject().erase("enabled_tools");
    expected.asObject().erase("disabled_tools");
    expected.member("auth_status") = "unsupported";
    EXPECT_EQ(listed.asArray()[0], expected);
}

TEST_F(FakeCodexTest, RemoveSaysWhetherTheEntryWasThereAndSucceedsEitherWay) {
    codex({"add", "korvel", "--", "/opt/korvel", "mcp"});
    const korvel::ProcessOutput removed = codex({"remove", "korvel"});
    EXPECT_EQ(removed.exitCode, 0);
    EXPECT_EQ(removed.output, "Removed global MCP server 'korvel'.\n");
    const korvel::ProcessOutput absent = codex({"remove", "korvel"});
    EXPECT_EQ(absent.exitCode, 0);
    EXPECT_EQ(absent.output, "No MCP server named 'korvel' found.\n");
    // Unlike remove, get fails for an entry that is gone.
    EXPECT_EQ(codex({"get", "korvel", "--json"}).exitCode, 1);
}

}  // namespace
