// The built KorvelMcp's line loop under hostile input and output: lines far over the limit,
// a reader that went away, and the guest session that opens its invitation before any answer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/mcp/mcp_server_fixture.h"

namespace korvel::testing {
namespace {

using StdioLoopTest = McpServerTest;

// 16 * 1024 * 1024 bytes, the 16 MiB named in the refusal message. The quotes of a JSON string
// count towards it, the line feed does not.
constexpr std::size_t kLimit = 16777216;

// Sends four lines: one of exactly the limit, one a byte longer, one of 256 MiB and a ping. The
// ping must still get its answer, which shows that the server finds the start of the next line
// after dropping an overlong one.
TEST_F(StdioLoopTest, LinesOverTheLimitAreRefusedWithoutBeingHeldWhole) {
    const std::unique_ptr<McpChild> server = start();
    // Writing has its own thread so that the output is read while the input is still being fed. A
    // pipe holds little, so these writes block until the server takes the bytes.
    std::thread writer([&] {
        // A JSON string of exactly the limit is read whole; one byte more is not.
        server->write("\"" + std::string(kLimit - 2, 'x') + "\"\n");
        // kLimit - 1 characters and two quotes make kLimit + 1 bytes, the shortest line that is
        // refused.
        server->write("\"" + std::string(kLimit - 1, 'x') + "\"\n");
        const std::string piece(1 << 20, ' ');
        // 256 pieces of 1 MiB without a line feed are a single line. It ends with the line feed
        // that the next write starts with.
        for (int i = 0; i < 256; ++i) server->write(piece);
        server->write(
            "\n"
            R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
            "\n");
        // Ends the session. rest() returns when the server closes its output, so with the input
        // left open both sides would wait for each other.
        server->closeInput();
    });
    const std::string output = server->rest();
    writer.join();
    // wait() also fills in maxResidentKiB, so it has to come before the memory check below.
    EXPECT_EQ(server->wait(), 0);
    const std::string tooLong =
        R"({"error":{"code":-32700,"message":"Expected UTF-8 JSON up to 16 MiB"},"id":null,"jsonrpc":"2.0"})";
    // The string of exactly the limit is valid JSON but no request object, hence -32600. The two
    // longer lines get the parse error -32700, and none of the three has an id to return.
    EXPECT_EQ(output, R"({"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"})"
                      "\n" +
                          tooLong + "\n" + tooLong + "\n" +
                          R"({"id":1,"jsonrpc":"2.0","result":{}})"
                          "\n");
    // The 256 MiB line passed through a bounded buffer.
    EXPECT_LT(server->maxResidentKiB, 80 * 1024);
}

TEST_F(StdioLoopTest, AGoneReaderEndsTheSessionQuietly) {
    const std::unique_ptr<McpChild> server = start();
    // The read end goes away before the request is sent, so the answer has nowhere to go. The
    // input stays open, which means the exit awaited below comes from the lost reader and not from
    // the end of input.
    server->closeOutput();
    server->send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(server->wait(), 0);
    EXPECT_EQ(readText(root / "server.err"), "");
}

TEST_F(StdioLoopTest, TheLastLineIsAnsweredAlsoWithoutItsNewline) {
    // serve() closes the input right after these bytes, so the end of input has to close the line.
    const McpRun run = serve({}, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{R"({"id":1,"jsonrpc":"2.0","result":{}})"}));
    EXPECT_EQ(run.errors, "");
}

// Declares a tool with readOnlyHint set, so the read-only filter lets it through. What is missing
// from the guest's list was then dropped by the guest rules.
Json engineTool(const std::string& name) {
    return Json{{"annotations", {{"readOnlyHint", true}}}, {"inputSchema", {{"type", "object"}}}, {"name", name}};
}

TEST_F(StdioLoopTest, AGuestSessionOpensItsInvitationAndSeesOnlyItsTools) {
    addEngine(
        "1.4.0",
        Json{{"hello",
              {{"protocol", 1},
               {"tools", Json::Array{engineTool("project_info"), engineTool("scenario"), engineTool("scene_save"),
                                     engineTool("cloud_sync"), engineTool("story_arc"), engineTool("edit_scene")}},
               {"version", "1.4.0"}}}});
    const McpRun run = serve({"--invite-file", "invite.json", "--read-only"},
                             initializeLine() + "\n" + methodLine(1, "tools/list") + "\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.errors;
    EXPECT_EQ(Json::parse(run.lines[0]).at("result").at("instructions"),
              Json("This connection is restricted to the invited editor. Read project_info and scene_read first. "
                   "Pass the observed revision as base. Preview edit_scene with dryRun=true. Preserve drafts."));
    std::vector<std::string> names;
    const Json listed = Json::parse(run.lines[1]);
    for (const Json& tool : listed.at("result").at("tools").asArray()) {
        names.push_back(tool.at("name").asString());
    }
    // Of the six engine tools two remain, in the engine's order, and no hub or workspace tool is
    // added.
    EXPECT_EQ(names, (std::vector<std::string>{"project_info", "edit_scene"}));
    // One backend run serves the whole session, and the invitation's path is not among its
    // arguments.
    EXPECT_EQ(backendRuns(), (std::vector<std::vector<std::string>>{{"--stdio", "--read-only", "--guest"}}));
}

// The fake engine answers the open request with an error. Its text must reach standard error
// unchanged, while the initialize line already sent stays unanswered.
TEST_F(StdioLoopTest, AGuestWhoseInvitationFailsEndsBeforeAnyAnswer) {
    addEngine("1.4.0", Json{{"replies",
                             {{"open", {{"reply", {{"error", "The invitation has expired."}, {"kind", "invite"}}}}}}}});
    const McpRun run = serve({"--invite-file", "invite.json"}, initializeLine() + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(run.errors, "The invitation has expired.\n");
}

TEST_F(StdioLoopTest, AGuestWithoutAnEngineEndsBeforeAnyAnswer) {
    const McpRun run = serve({"--invite-file", "invite.json"}, initializeLine() + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.lines.empty());
    // No engine was added here. The test asks for some message without fixing its words.
    EXPECT_NE(run.errors, "");
}

// Writing to a server that has ended fails in the fixture; it must not end this program.
TEST_F(StdioLoopTest, WritingToAnEndedServerFailsWithoutEndingTheTests) {
    const std::unique_ptr<McpChild> server = start({"--no-such-option"});
    // Waiting first makes sure that no reader is left, so the write below must fail. Without it
    // the write could race with the server's exit.
    EXPECT_EQ(server->wait(), 1);
    EXPECT_FALSE(server->write(std::string(1 << 20, ' ')));
}

}  // namespace
}  // namespace korvel::testing
