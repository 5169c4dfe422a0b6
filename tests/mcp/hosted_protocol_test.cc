/*
 * Tests the server's end of the line protocol between KorvelMcp and its launcher. Two pipes
 * connect a LauncherChannel to the test, which plays the host by writing raw text into one and
 * reading the other. Each message is one line of JSON, and a failure reaches the caller as a
 * runtime_error with a fixed text. The tests cover malformed replies, the frame limit and a host
 * that has gone away.
 */
#include "mcp/hosted_protocol.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "platform/process.h"
#include "tests/support/child_process.h"

namespace korvel::testing {
namespace {

// The server's end of a channel whose host side the test writes and reads by hand.
class LauncherChannelTest : public ::testing::Test {
protected:
    // The failure of reading the next message, or "read" when it was read.
    std::string readFailure() {
        try {
            channel.read();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "read";
    }

    void hostWrites(const std::string& text) {
        // For short texts alone: nothing reads the pipe yet, so a text larger than the pipe holds
        // would block here for good.
        ASSERT_EQ(::write(toServer.write.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Writes the text from a thread of its own, for texts larger than a pipe holds.
    std::thread hostWritesLarge(std::string text) {
        // The thread owns its copy of the text but uses the fixture's pipe, so the test has to
        // join it before it ends.
        return std::thread([this, text = std::move(text)] {
            for (std::size_t done = 0; done < text.size();) {
                // A write to a pipe may take just part of the text, so the loop goes on from where
                // the last one stopped.
                const ssize_t wrote = ::write(toServer.write.get(), text.data() + done, text.size() - done);
                if (wrote <= 0) return;
                done += static_cast<std::size_t>(wrote);
            }
        });
    }

    platform::Pipe toServer = platform::makePipe();
    platform::Pipe toHost = platform::makePipe();
    // Declared after the pipes because it is built from their raw descriptors, which the pipes go
    // on owning.
    hub::mcp::LauncherChannel channel{toServer.read.get(), toHost.write.get()};
};

TEST_F(LauncherChannelTest, RepliesAreReadOrRefusedWithTheirMessage) {
    struct Case {
        const char* line;
        const char* failure;  // null: read as {"id": 4}
    };
    // The cases share one channel, so each refusal also has to leave it at the start of the next
    // line. An "error" key makes a reply a failure even if its text is empty and an id is present.
    // The unclosed object is 7 bytes long, so byte 7 is its end. The byte 0xff cannot occur in
    // UTF-8.
    const Case cases[] = {
        {"{\"id\":4}\n", nullptr},
        {"{\"id\":4}\r\n", nullptr},
        {" {\"id\" : 4} \n", nullptr},
        {"[{\"id\":4}]\n", "Invalid MCP launcher message"},
        {"\"id\"\n", "Invalid MCP launcher message"},
        {"{\"error\":\"Backend refused the request.\"}\n", "Backend refused the request."},
        {"{\"error\":\"\",\"id\":4}\n", ""},
        {"{\"error\":5}\n", "Expected string"},
        {"{\"id\":4\n", "Expected '}' at byte 7"},
        {"\n", "Expected decimal digits at byte 0"},
        {"{\"id\":\"\xff\"}\n", "Expected UTF-8 JSON frame up to 128 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        hostWrites(c.line);
        if (c.failure == nullptr) {
            EXPECT_EQ(channel.read(), (Json{{"id", 4}}));
        } else {
            EXPECT_EQ(readFailure(), c.failure);
        }
    }
}

TEST_F(LauncherChannelTest, EndOfInputIsADisconnectedLauncher) {
    // The text has no newline. Even complete JSON is not taken as a message until its line is
    // ended.
    hostWrites("{\"id\":4}");
    toServer.write.reset();
    EXPECT_EQ(readFailure(), "MCP launcher disconnected");
    // The end of input is lasting: a second read fails in the same way and does not return the
    // leftover text.
    EXPECT_EQ(readFailure(), "MCP launcher disconnected");
}

TEST_F(LauncherChannelTest, FrameOverTheLimitIsRefusedAndTheNextLineReadWhole) {
    // The JSON around the x's takes 9 + 2 = 11 bytes, so 134217728 - 10 of them give a frame one
    // byte over 128 MiB.
    std::string lines = R"({"line":")" + std::string(134217728 - 10, 'x') + "\"}";
    ASSERT_EQ(lines.size(), 134217729u);
    lines += "\n{\"id\":4}\n";
    std::thread host = hostWritesLarge(std::move(lines));
    EXPECT_EQ(readFailure(), "Expected UTF-8 JSON frame up to 128 MiB");
    // The rest of the refused line was skipped up to its newline; otherwise this read would start
    // in the middle of the x's.
    EXPECT_EQ(channel.read(), (Json{{"id", 4}}));
    host.join();
}

TEST_F(LauncherChannelTest, FrameOfTheLimitIsRead) {
    // With the 11 bytes around it the frame is exactly 134217728 bytes. The newline does not count
    // towards the limit.
    const std::size_t length = 134217728 - 11;
    std::thread host = hostWritesLarge(R"({"line":")" + std::string(length, 'x') + "\"}\n");
    EXPECT_EQ(channel.read().at("line").asString().size(), length);
    host.join();
}

TEST_F(LauncherChannelTest, MessageGoesOutCompactOnOneLine) {
    // The newline inside cwd has to go out escaped, since a raw one would split the message into
    // two lines.
    channel.send(Json{{"op", "open"}, {"args", Json::Array{"--stdio"}}, {"cwd", "/e\nf"}});
    std::string written(4096, '\0');
    written.resize(static_cast<std::size_t>(::read(toHost.read.get(), written.data(), written.size())));
    EXPECT_EQ(written, "{\"args\":[\"--stdio\"],\"cwd\":\"/e\\u000af\",\"op\":\"open\"}\n");
}

TEST_F(LauncherChannelTest, ExchangeReturnsTheLineAfterTheRequest) {
    // The reply is put into the pipe before the request is sent, so the exchange finds it waiting
    // and one thread is enough.
    hostWrites("{\"running\":true}\n");
    EXPECT_EQ(channel.exchange(Json{{"id", 1}, {"op", "running"}}), (Json{{"running", true}}));
    EXPECT_EQ(readLine(toHost.read.get()), R"({"id":1,"op":"running"})");
}

TEST_F(LauncherChannelTest, WriteToAGoneHostIsADisconnectedLauncher) {
    // With the signal ignored, a write to a pipe without a reader returns an error that the
    // channel can turn into its message.
    platform::ignoreSigpipe();
    toHost.read.reset();
    try {
        channel.send(Json{{"op", "ready"}});
        ADD_FAILURE() << "sent";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "MCP launcher disconnected");
    }
}

// KorvelMcp's entry may leave SIGPIPE at its default action; a gone host must still end only the
// send, with the channel's own message.
TEST_F(LauncherChannelTest, WriteToAGoneHostRaisesNoSignal) {
    // The default action is set explicitly because a test before this one may have left the signal
    // ignored. If the send raised SIGPIPE now, it would end the whole test program.
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    struct sigaction saved {};
    ::sigaction(SIGPIPE, &deflt, &saved);
    toHost.read.reset();
    // Keeps this value if nothing is thrown, so the comparison fails. It comes after the former
    // action is restored, which therefore happens either way.
    std::string failure = "sent";
    try {
        channel.send(Json{{"op", "ready"}});
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    ::sigaction(SIGPIPE, &saved, nullptr);
    EXPECT_EQ(failure, "MCP launcher disconnected");
}

}  // namespace
}  // namespace korvel::testing
