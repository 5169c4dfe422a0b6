/*
 * Drives hub::WorkspaceProcess against child backends whose behaviour is set by a JSON script:
 * slow, broken, silent or oversized replies, early exits and ignored end of input. Each exchange
 * is one line written and one line read, both with a time limit in milliseconds. The hello has to
 * be read before the first request, or it would be taken for the reply. Elapsed time is checked
 * beside the messages, because a correct error that arrives only after the full time limit would
 * still be wrong.
 */
#include "mcp/workspace_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/mcp/backend_fixture.h"

namespace korvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

class WorkspaceProcessTest : public BackendFixture {
protected:
    // Starts the backend and reads its hello.
    std::unique_ptr<hub::WorkspaceProcess> startWith(const Json& script) {
        auto process = hub::WorkspaceProcess::start(backend(makeEngine(script)), false);
        // Consumes the hello line, so the next readLine returns the reply to the first request.
        hello = Json::parse(process->readLine(5000));
        return process;
    }

    // The message of the failure of the next reply to `request`.
    static std::string replyFailure(hub::WorkspaceProcess& process, const std::string& request,
                                    std::uint32_t timeoutMs = 5000) {
        // Stands outside the try block, so a failed write ends the test instead of being returned
        // as the reply's failure.
        process.writeLine(request, 5000);
        try {
            process.readLine(timeoutMs);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        // Reached when a reply was read normally; the text matches no expected message, so the
        // caller's comparison fails.
        return "no failure";
    }

    // Replaced by each startWith. It holds the child's pid, and the helper's when the script asks
    // for a grandchild, so both can be looked up after the process object is gone.
    Json hello;
};

TEST_F(WorkspaceProcessTest, ChildHasOnlyItsThreeStreamsOpen) {
    auto process = startWith(Json::Object{});
    // A descriptor inherited from the test program would show up as a further number. The outer
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(hello.at("fds"), (Json{Json::Array{0, 1, 2}}));
}

TEST_F(WorkspaceProcessTest, ReplyWrittenInPiecesIsOneLine) {
    // With four pieces and 60 ms pauses, a single read does not see the whole line, so readLine
    // has to collect until the newline.
    auto process = startWith(Json{{"replies", {{"status", {{"pieces", 4}, {"pauseMs", 60}}}}}});
    process->writeLine(R"({"op":"status"})", 5000);
    EXPECT_EQ(Json::parse(process->readLine(5000)), (Json{{"result", {{"request", {{"op", "status"}}}}}}));
}

TEST_F(WorkspaceProcessTest, SlowReplyWithinTheTimeOutIsRead) {
    auto process = startWith(Json{{"replies", {{"status", {{"delayMs", 300}, {"reply", {{"result", 1}}}}}}}});
    process->writeLine(R"({"op":"status"})", 5000);
    EXPECT_EQ(process->readLine(5000), R"({"result":1})");
}

TEST_F(WorkspaceProcessTest, CarriageReturnBeforeTheNewlineStays) {
    auto process = startWith(Json{{"replies", {{"status", {{"text", "{}\r\n"}}}}}});
    process->writeLine(R"({"op":"status"})", 5000);
    // Just the newline is stripped: the four bytes sent come back as three.
    EXPECT_EQ(process->readLine(5000), "{}\r");
}

TEST_F(WorkspaceProcessTest, BadRepliesFailWithTheirMessage) {
    struct Case {
        const char* name;
        Json reply;
        const char* message;
    };
    // A reply is one line, so anything behind its newline is an error. Closed output counts as a
    // disconnect even while the child runs on. The last size is 134217728 + 1 bytes.
    const Case cases[] = {
        {"two lines at once", Json{{"text", "{}\n{}\n"}}, "Unexpected workspace backend output"},
        {"exit without a reply", Json{{"exit", 0}}, "Workspace backend disconnected"},
        {"exit within a line", Json{{"text", R"({"res)"}, {"exit", 3}}, "Workspace backend disconnected"},
        {"output closed, still running", Json{{"closeOutput", true}}, "Workspace backend disconnected"},
        {"one byte over the limit", Json{{"size", 134217729}}, "Oversized workspace backend response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto process = startWith(Json{{"replies", {{"status", c.reply}}}});
        const auto started = Clock::now();
        // The limit of 60 seconds against the 5 seconds allowed below shows that the fault itself
        // was noticed, not that time ran out.
        EXPECT_EQ(replyFailure(*process, R"({"op":"status"})", 60000), c.message);
        EXPECT_LT(msSince(started), 5000);
    }
}

TEST_F(WorkspaceProcessTest, ReplyOfExactlyTheLimitIsAccepted) {
    auto process = startWith(Json{{"replies", {{"status", {{"size", 134217728}}}}}});
    process->writeLine(R"({"op":"status"})", 5000);
    // The newline counts towards the limit but is not returned: 134217728 bytes on the pipe give a
    // line of 134217727.
    EXPECT_EQ(process->readLine(60000).size(), 134217727u);
}

TEST_F(WorkspaceProcessTest, BackendThatExitsIsDisconnectedWithinASecond) {
    // The helper it leaves behind keeps the output pipe open: the child's own end counts.
    auto process = startWith(Json{{"grandchild", true}, {"replies", {{"status", {{"exit", 0}}}}}});
    const auto started = Clock::now();
    EXPECT_EQ(replyFailure(*process, R"({"op":"status"})", 60000), "Workspace backend disconnected");
    EXPECT_LT(msSince(started), 1000);
    EXPECT_FALSE(process->running());
}

TEST_F(WorkspaceProcessTest, SilentBackendTimesOut) {
    auto process = startWith(Json{{"replies", {{"status", {{"silent", true}}}}}});
    const auto started = Clock::now();
    EXPECT_EQ(replyFailure(*process, R"({"op":"status"})", 300), "Workspace backend timed out");
    // Both bounds matter: giving up early would cut off slow replies, and giving up late would
    // stall the caller.
    EXPECT_GE(msSince(started), 300);
    EXPECT_LT(msSince(started), 2000);
    // A time-out leaves the child alive; ending it is a separate step.
    EXPECT_TRUE(process->running());
    EXPECT_THROW(
        {
            try {
                // A limit of zero fails with the same message. The handler checks the text and
                // rethrows so that EXPECT_THROW still sees the exception.
                process->readLine(0);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Workspace backend timed out");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(WorkspaceProcessTest, LineWithABreakIsRefusedAndNothingWritten) {
    auto process = startWith(Json::Object{});
    // A break inside a request would make the backend see two lines, so both kinds are refused,
    // even as the whole text.
    for (const char* line : {"{\"op\":\r\"status\"}", "{\"op\":\n\"status\"}", "\n"}) {
        try {
            process->writeLine(line, 5000);
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Expected a single-line request");
        }
    }
    // The echo of this request is the next line read, which proves that no bytes of the refused
    // lines reached the backend.
    process->writeLine(R"({"op":"connect"})", 5000);
    EXPECT_EQ(Json::parse(process->readLine(5000)).at("result").at("request"), (Json{{"op", "connect"}}));
}

TEST_F(WorkspaceProcessTest, WriteToABackendThatStoppedReadingGivesUp) {
    auto process = startWith(Json{{"replies", {{"status", {{"stopReading", true}}}}}});
    process->writeLine(R"({"op":"status"})", 5000);
    // At 1 MiB this is more than a pipe usually buffers, so the write cannot finish unless the
    // child reads.
    const std::string big(1 << 20, 'x');
    const auto started = Clock::now();
    try {
        process->writeLine(big, 300);
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot write to the workspace backend");
    }
    EXPECT_GE(msSince(started), 300);
    EXPECT_TRUE(process->running());
}

TEST_F(WorkspaceProcessTest, OwnerSurvivesABackendThatDiesMidWrite) {
    // SIGPIPE keeps its default action in this test program: a raised one would end it.
    auto process = startWith(Json{{"replies", {{"status", {{"exit", 0}}}}}});
    process->writeLine(R"({"op":"status"})", 5000);
    const std::string big(1 << 20, 'x');
    try {
        // The child may still be exiting during the first write, so either call may be the one
        // that fails.
        process->writeLine(big, 60000);
        process->writeLine(big, 60000);
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot write to the workspace backend");
    }
}

TEST_F(WorkspaceProcessTest, StopLetsABackendThatExitsOnEndOfInputGoAndEndsWhatItLeft) {
    auto process = startWith(Json{{"grandchild", true}});
    const std::int64_t pid = hello.at("pid").asInt();
    const std::int64_t helper = hello.at("grandchild").asInt();
    const auto started = Clock::now();
    process->stop();
    // Far below the grace of 15 seconds, so the child left by itself and was not waited out.
    EXPECT_LT(msSince(started), 5000);
    EXPECT_TRUE(goneSoon(pid));
    // The helper does not end with its parent; stop has to end it too.
    EXPECT_TRUE(goneSoon(helper));
    const std::vector<Json> logged = runs();
    ASSERT_EQ(logged.size(), 1u);
}

TEST_F(WorkspaceProcessTest, StopKillsABackendThatIgnoresEndOfInputAfterTheGrace) {
    auto process = startWith(Json{{"onEnd", "ignore"}});
    const std::int64_t pid = hello.at("pid").asInt();
    const auto started = Clock::now();
    process->stop();
    // The grace lies between 15 and 18 seconds, so this test takes at least 15 seconds to run.
    EXPECT_GE(msSince(started), 15000);
    EXPECT_LT(msSince(started), 18000);
    EXPECT_TRUE(goneSoon(pid));
}

TEST_F(WorkspaceProcessTest, DroppingTheObjectEndsTheBackendAtOnce) {
    auto process = startWith(Json{{"grandchild", true}, {"onEnd", "ignore"}});
    const std::int64_t pid = hello.at("pid").asInt();
    const std::int64_t helper = hello.at("grandchild").asInt();
    EXPECT_TRUE(process->running());
    // The script ignores end of input, so closing the pipe would not be enough. The destructor has
    // to end the child and its helper without stop being called.
    process.reset();
    EXPECT_TRUE(goneSoon(pid));
    EXPECT_TRUE(goneSoon(helper));
}

TEST_F(WorkspaceProcessTest, LaunchFailureCarriesTheLaunchersMessage) {
    const std::filesystem::path folder = makeEngine();
    try {
        hub::WorkspaceProcess::start({folder / "Missing", folder, {"--stdio"}}, false);
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 tests for a prefix. The error number after it differs by system
        // and is left open; the message names the file without its folder.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot launch Missing (system error ", 0), 0u) << error.what();
    }
}

}  // namespace
}  // namespace korvel::testing
