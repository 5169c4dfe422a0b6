/*
 * Exercises waiting on a pipe and writing to one with a time limit while also watching the process
 * behind it. Each test pairs a pipe held wholly by the test with a sleeping child that has no end
 * of it, so bytes, hang-up and the child's end can be brought about separately. Times are measured
 * on the steady clock, which clock changes do not move.
 */
#include "platform/pipe_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/process.h"
#include "tests/support/child_process.h"

namespace korvel::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A child that sleeps, standing in for the process behind a pipe.
struct Sleeper {
    Sleeper() {
        start.program = testing::toolPath("child").native();
        start.arguments = {start.program, "sleep", "60000"};
        start.folder = "/";
        start.streams = {null.get(), null.get(), null.get()};
        process = spawn(start, nullptr);
    }
    // Some tests end the child themselves, so terminate runs here a second time on a child already
    // collected.
    ~Sleeper() { terminate(process.get()); }
    // Kept as a member because start.streams holds bare descriptor numbers, which must be open
    // when spawn runs.
    Handle null = openNullDevice(true);
    ChildStart start;
    Handle process;
};

TEST(WaitForPipeTest, ReportsWaitingBytesHangUpAndTheEndOfTheChild) {
    Sleeper sleeper;
    Pipe pipe = makePipe();
    std::error_code error;
    ASSERT_EQ(::write(pipe.write.get(), "abc", 3), 3);
    std::optional<PipeState> state = waitForPipe(pipe.read.get(), sleeper.process.get(), 1000, error);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->waiting, 3u);
    EXPECT_FALSE(state->hungUp);
    EXPECT_FALSE(state->processEnded);

    pipe.write.reset();
    state = waitForPipe(pipe.read.get(), sleeper.process.get(), 1000, error);
    ASSERT_TRUE(state);
    // The hang-up does not discard unread bytes: a reader still has 3 to take before the end.
    EXPECT_EQ(state->waiting, 3u);
    EXPECT_TRUE(state->hungUp);

    terminate(sleeper.process.get());
    // This pipe keeps its write end open, so the report of the end can come only from the process
    // handle.
    Pipe quiet = makePipe();
    state = waitForPipe(quiet.read.get(), sleeper.process.get(), 1000, error);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->waiting, 0u);
    EXPECT_TRUE(state->processEnded);
}

TEST(WaitForPipeTest, QuietPipeWaitsTheWholeTime) {
    Sleeper sleeper;
    Pipe pipe = makePipe();
    std::error_code error;
    const Clock::time_point started = Clock::now();
    const std::optional<PipeState> state = waitForPipe(pipe.read.get(), sleeper.process.get(), 150, error);
    // Running out of time is an ordinary result with nothing set, not a failure.
    ASSERT_TRUE(state);
    EXPECT_GE(msSince(started), 150);
    EXPECT_EQ(state->waiting, 0u);
    EXPECT_FALSE(state->hungUp);
    EXPECT_FALSE(state->processEnded);
}

TEST(WriteWithinTest, FullPipeGivesUpWhenTheTimeRunsOut) {
    Sleeper sleeper;
    Pipe pipe = makePipe(65536);
    const Clock::time_point started = Clock::now();
    // 1 << 20 is 1048576 bytes, sixteen times the pipe's 65536. With nobody reading, the write
    // stalls once the pipe is full.
    EXPECT_EQ(writeWithin(pipe.write.get(), std::string(1 << 20, 'x'), sleeper.process.get(), 150),
              std::make_error_code(std::errc::timed_out));
    EXPECT_GE(msSince(started), 150);
}

TEST(WriteWithinTest, GoneReaderFailsWithoutEndingTheWriter) {
    // SIGPIPE keeps its default action in this test program.
    Sleeper sleeper;
    Pipe pipe = makePipe();
    pipe.read.reset();
    EXPECT_EQ(writeWithin(pipe.write.get(), "line\n", sleeper.process.get(), 1000),
              std::make_error_code(std::errc::broken_pipe));
}

TEST(WriteWithinTest, EndedChildEndsAWriteToAFullPipeAtOnce) {
    Sleeper sleeper;
    Pipe pipe = makePipe(65536);
    // The read end stays open, so broken_pipe here reflects the ended child and not a missing
    // reader.
    terminate(sleeper.process.get());
    const Clock::time_point started = Clock::now();
    EXPECT_EQ(writeWithin(pipe.write.get(), std::string(1 << 20, 'x'), sleeper.process.get(), 10000),
              std::make_error_code(std::errc::broken_pipe));
    // Well below the 10000 ms allowed, so the end of the child and not the time limit stopped the
    // write.
    EXPECT_LT(msSince(started), 1000);
}

}  // namespace
}  // namespace korvel::platform
