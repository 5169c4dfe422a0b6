/*
 * Launches real helper programs and checks what comes back: exit code, captured text, failure
 * message and whether a process is left over. Most tests build a command with child(), whose first
 * argument selects the helper's behaviour, and pass it to launch(), runAndWait(), runForOutput(),
 * runCaptured() or runForErrors(). The helper reports through its exit code or its output, so the
 * parent can judge what the child really received. The last tests cover time limits and jobs,
 * where descendants must end along with the process that started them.
 */
#include "core/launch.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel {
namespace {

using testing::hasNoChildren;
using testing::readAll;
using testing::readLine;
using testing::toolPath;

// Runs in the root folder, which is absolute and exists, so a test that changes one part of the
// command fails for that part alone.
LaunchCommand child(std::vector<std::string> args) { return {toolPath("child"), "/", std::move(args)}; }

// Catches std::runtime_error alone; another exception type leaves the function and fails the test
// through GoogleTest. The whole message must match, not just a part.
void expectFailure(const std::function<void()>& run, const std::string& message) {
    try {
        run();
        ADD_FAILURE() << "no failure, expected: " << message;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// Fixes the settings these tests share, so each call names just the pipes or the job it needs.
// Handles passed by pointer are filled in by the launch.
platform::Handle launch(const LaunchCommand& command, platform::Handle* capture = nullptr,
                        platform::Handle* stdinPipe = nullptr, const Job* job = nullptr) {
    return launchProcess(command, false, capture, CaptureStream::Output, {}, stdinPipe, job);
}

TEST(QuoteArgumentTest, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::string argument;
        std::string quoted;
    };
    // Backslashes are doubled where a quote follows them, including the closing one: a\"b gets
    // three backslashes before its quote, and the final backslash of the Program Files path
    // becomes two. The two backslashes in the last case precede a letter and stay two.
    const Case cases[] = {
        {"abc", "abc"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a&b", "\"a&b\""},
        {"a|b<c>d^e", "\"a|b<c>d^e\""},
        {"tab\there", "\"tab\there\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\b", "a\\b"},
        {"a\\\\b c", "\"a\\\\b c\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quoteArgument(c.argument), c.quoted) << c.argument;
    // The explicit length keeps the NUL inside the string; without it the text would end after the
    // a.
    expectFailure([] { quoteArgument(std::string("a\0b", 3)); }, "NUL in launch argument");
}

TEST(DescribeCommandTest, QuotesEachPartAndCanHideLinks) {
    const LaunchCommand command{"/opt/My Engine/KorvelEditor", "/", {"--open", "korvel://project/1", "My Game"}};
    EXPECT_EQ(describeCommand(command, false), "\"/opt/My Engine/KorvelEditor\" --open korvel://project/1 \"My Game\"");
    // Hiding replaces the link argument alone; the program path and the other arguments stay
    // readable.
    EXPECT_EQ(describeCommand(command, true), "\"/opt/My Engine/KorvelEditor\" --open <link> \"My Game\"");
}

TEST(LaunchProcessTest, RefusesBadCommandsBeforeAnythingStarts) {
    struct Case {
        LaunchCommand command;
        std::string message;
    };
    const std::filesystem::path exe = toolPath("child");
    // A drive letter or a leading backslash does not make a path absolute here. The folder with an
    // embedded NUL is refused as a path, while a NUL in an argument has its own message. The bytes
    // C0 80 are an overlong encoding of NUL, which valid UTF-8 does not allow.
    const Case cases[] = {
        {{"child", "/", {"exit"}}, "Expected absolute runtime paths"},
        {{"C:\\tools\\child", "/", {"exit"}}, "Expected absolute runtime paths"},
        {{exe, "C:work", {"exit"}}, "Expected absolute runtime paths"},
        {{exe, "\\work", {"exit"}}, "Expected absolute runtime paths"},
        {{exe, "", {"exit"}}, "Expected absolute runtime paths"},
        {{exe, std::string("/tmp\0x", 6), {"exit"}}, "Expected absolute runtime paths"},
        {{exe, "/", {"exit", std::string("a\0b", 3)}}, "NUL in launch argument"},
        {{exe, "/", {"exit", "\xC0\x80"}}, "Invalid UTF-8 path"},
    };
    for (const Case& c : cases) expectFailure([&] { launch(c.command); }, c.message);
    EXPECT_TRUE(hasNoChildren());
}

// Builds a command line of exactly the wanted length, once at the limit and once a unit above it.
// Four-byte characters make the UTF-8 text about twice as long as its UTF-16 count, so a limit
// counted in bytes would refuse the accepted case too.
TEST(LaunchProcessTest, CommandLineMayHold32766Utf16Units) {
    const std::string smile = "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
    for (const std::size_t units : {std::size_t{32766}, std::size_t{32767}}) {
        LaunchCommand command = child({"exit", "0"});
        // The extra one is the space before the filler. The filler itself needs no quotes, so
        // nothing else adds to the length.
        const std::size_t prefix = describeCommand(command, false).size() + 1;  // ASCII, and a space
        const std::size_t pairs = (units - prefix) / 2;
        // Supplies the odd unit that pairs cannot fill. With a prefix of 40, 32766 leaves 32726
        // units, or 16363 pairs and no letter; 32767 leaves 32727, so one letter is added.
        std::string filler(units - prefix - 2 * pairs, 'a');
        for (std::size_t i = 0; i < pairs; ++i) filler += smile;
        command.args.push_back(filler);
        if (units == 32766) {
            EXPECT_EQ(runAndWait(command, true, false), 0);
        } else {
            expectFailure([&] { runAndWait(command, true, false); }, "Launch command exceeds the Windows length limit");
        }
    }
}

TEST(LaunchProcessTest, StartFailureNamesTheProgram) {
    LaunchCommand missing = child({"exit"});
    missing.exe = toolPath("no-such-program");
    LaunchCommand badFolder = child({"exit"});
    badFolder.cwd = "/no/such/folder";
    struct Case {
        LaunchCommand command;
        std::string prefix;
    };
    // The system error number is left out because it depends on the platform. A bad working folder
    // is reported under the program's name as well.
    const Case cases[] = {
        {missing, "Cannot launch no-such-program (system error "},
        {badFolder, "Cannot launch child (system error "},
    };
    for (const Case& c : cases) {
        // A failed start must reach the caller even when it does not wait for the child.
        for (const bool wait : {true, false}) {
            try {
                runAndWait(c.command, wait, false);
                ADD_FAILURE() << c.prefix << " started";
            } catch (const std::runtime_error& error) {
                const std::string message = error.what();
                EXPECT_EQ(message.substr(0, c.prefix.size()), c.prefix);
                EXPECT_EQ(message.back(), ')');
            }
        }
    }
    EXPECT_TRUE(hasNoChildren());
}

TEST(LaunchProcessTest, ChildGetsArgumentsAsGivenAndItsFolder) {
    // The child reports its folder with symbolic links resolved, so the expected path must be
    // resolved too.
    const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
    const std::vector<std::string> arguments = {"a b", "", "q\"uote", "back\\", "$HOME;|&", "t\xC3\xA9st"};
    LaunchCommand command{toolPath("child"), folder, {"argv"}};
    command.args.insert(command.args.end(), arguments.begin(), arguments.end());
    // The helper prints its folder and then each argument after argv, each ended by a NUL. The
    // empty argument therefore shows up as a lone NUL and cannot vanish unnoticed.
    std::string expected = folder.native() + '\0';
    for (const std::string& argument : arguments) expected += argument + '\0';
    EXPECT_EQ(runForOutput(command, {}, kNoTimeout), expected);
}

TEST(LaunchProcessTest, EnvironmentIsTheGivenOneOrOurs) {
    // A list that is not empty replaces the whole environment: equality would fail if any
    // inherited variable were added. The 16 bytes are 4 for the first entry and 12 for the second,
    // with their NULs.
    EXPECT_EQ(runForOutput(child({"env"}), {"A=1", "B=two words"}, kNoTimeout), std::string("A=1\0B=two words\0", 16));
    setenv("KORVEL_LAUNCH_TEST", "inherited", 1);
    const std::string inherited = runForOutput(child({"env"}), {}, kNoTimeout);
    // Length 29 includes the closing NUL, so a longer value that merely starts with the same text
    // does not match.
    EXPECT_NE(inherited.find(std::string("KORVEL_LAUNCH_TEST=inherited\0", 29)), std::string::npos);
    unsetenv("KORVEL_LAUNCH_TEST");
}

TEST(LaunchProcessTest, StreamsAreNullUnlessPassedOrCaptured) {
    // The helper's exit code has a bit for each stream that is not the null device. Here it is 0;
    // in the captured run standard output alone is a pipe, which gives 2.
    EXPECT_EQ(runAndWait(child({"streams"}), true, false), 0);
    const ProcessOutput captured = runCaptured(child({"streams"}), CaptureStream::Output, 100, {}, kNoTimeout);
    EXPECT_EQ(captured.output, "null other null");
    EXPECT_EQ(captured.exitCode, 2);
}

TEST(LaunchProcessTest, PassedStreamsAreOursAndAClosedOneIsNull) {
    platform::Pipe pipe = platform::makePipe();
    {
        testing::DescriptorSwap output(1, pipe.write.get());
        testing::DescriptorSwap input(0, -1);
        // The mask keeps the bits for input and output, since standard error is whatever the test
        // itself was started with.
        EXPECT_EQ(runAndWait(child({"streams"}), true, true) & 3, 2);
    }
    // Reading to the end finishes once every write end is closed, so this one has to go first. The
    // swapped descriptors have already left their scope.
    pipe.write.reset();
    EXPECT_EQ(readAll(pipe.read.get()).substr(0, 11), "null other ");
}

TEST(LaunchProcessTest, WaitingCallerIgnoresTerminalSignalsMeanwhile) {
    EXPECT_EQ(runAndWait(child({"interrupt"}), true, true), 0);
    struct sigaction interrupt {};
    // With no new action given, this call just reads the current one. It shows that the default
    // handling is back after the wait.
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
}

TEST(LaunchProcessTest, StdinPipeFeedsTheChildWithoutCapture) {
    platform::Handle input;
    const platform::Handle process = launch(child({"echo"}), nullptr, &input);
    // Stops here if no pipe was handed back, because the write below needs a valid descriptor.
    ASSERT_TRUE(input);
    ASSERT_EQ(write(input.get(), "hello", 5), 5);
    input.reset();  // the child ends when its input ends
    EXPECT_EQ(platform::waitExitCode(process.get()), 0);
}

TEST(LaunchProcessTest, StdinPipeAndCaptureTalkToTheChild) {
    platform::Handle input;
    platform::Handle output = platform::makePipe().read;  // replaced: the old end is closed
    const platform::Handle process = launch(child({"echo"}), &output, &input);
    ASSERT_EQ(write(input.get(), "line\n", 5), 5);
    // The answer is read while the input is still open, so both pipes must work at the same time.
    EXPECT_EQ(readLine(output.get()), "line");
    input.reset();
    // Waits for the end of the output as well as checking that it is empty, which requires that
    // the parent kept no write end of its own.
    EXPECT_EQ(readAll(output.get()), "");
    EXPECT_EQ(platform::waitExitCode(process.get()), 0);
}

TEST(RunAndWaitTest, ReturnsTheExitCode) {
    EXPECT_EQ(runAndWait(child({"exit", "42"}), true, false), 42);
    // Death by a signal is reported as 128 plus the signal number, so SIGTERM, 15, gives 143.
    EXPECT_EQ(runAndWait(child({"raise", std::to_string(SIGTERM)}), true, false), 128 + SIGTERM);
}

TEST(RunAndWaitTest, WithoutWaitReturnsZeroAndLeavesNoChild) {
    // Zero means that the start succeeded, not that the child did. The running process must not
    // stay a child of the caller, who has no handle with which to reap it.
    EXPECT_EQ(runAndWait(child({"sleep", "200", "3"}), false, false), 0);
    EXPECT_TRUE(hasNoChildren());
}

TEST(RunForOutputTest, AcceptsOneMebibyteFromASuccessfulChild) {
    struct Case {
        int bytes;
        int exitCode;
        bool accepted;
    };
    // The limit of 1048576 bytes is inclusive. A failing exit code is refused even with little
    // output, and empty output from a successful child is a valid result.
    const Case cases[] = {{1048576, 0, true}, {1048577, 0, false}, {10, 1, false}, {0, 0, true}};
    for (const Case& c : cases) {
        const LaunchCommand command = child({"print", "out", std::to_string(c.bytes), std::to_string(c.exitCode)});
        if (c.accepted) {
            EXPECT_EQ(runForOutput(command, {}, kNoTimeout), std::string(c.bytes, 'x'));
        } else {
            expectFailure([&] { runForOutput(command, {}, kNoTimeout); }, "Cannot read integration settings");
        }
    }
}

TEST(RunCapturedTest, KeepsAtMostTheCapAndDrainsTheRest) {
    // The child writes far more than a pipe usually buffers. If reading stopped at the cap, the
    // child would block in its write and never reach exit code 5.
    const ProcessOutput result =
        runCaptured(child({"print", "out", "300000", "5"}), CaptureStream::Output, 1000, {}, kNoTimeout);
    EXPECT_EQ(result.output, std::string(1000, 'x'));
    EXPECT_EQ(result.exitCode, 5);
}

TEST(RunCapturedTest, CollectsWhatTheChildWroteJustBeforeEnding) {
    // The output stays below the cap, so a missing byte means that data still in the pipe was
    // dropped when the child's exit was noticed.
    const ProcessOutput result =
        runCaptured(child({"print", "out", "200000", "0"}), CaptureStream::Output, 1 << 20, {}, 60000);
    EXPECT_EQ(result.output.size(), 200000u);
    EXPECT_EQ(result.exitCode, 0);
}

TEST(RunCapturedTest, TimeOutKillsATalkativeChildBeforeFailing) {
    // Output keeps arriving, so the deadline has to be checked between reads and not just when the
    // pipe is quiet. By the time the failure is thrown, the child must be killed and reaped.
    expectFailure([] { runCaptured(child({"spam"}), CaptureStream::Output, 4096, {}, 1000); },
                  "Integration command timed out");
    EXPECT_TRUE(hasNoChildren());
}

using RunCapturedTimeOutTest = testing::TempHome;

// Integration commands are often scripts that run the real program as their child.
TEST_F(RunCapturedTimeOutTest, EndsWhatTheChildStartedToo) {
    const std::filesystem::path script = root / "wrapper";
    const std::filesystem::path pidFile = root / "grandchild.pid";
    // The shell starts the helper in the background, records its process id and waits for it.
    // Killing the shell alone would leave the helper running.
    writeText(script, "#!/bin/sh\n'" + toolPath("child").string() + "' sleep 600000 &\necho $! > '" + pidFile.string() +
                          "'\nwait\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    expectFailure(
        [&] {
            runCaptured({script, "/", {}}, CaptureStream::Output, 4096, {}, 1000);
        },
        "Integration command timed out");
    EXPECT_TRUE(hasNoChildren());
    const std::string pidText = readText(pidFile);
    // Ends the test if the script never recorded the id, since converting empty text to a number
    // would throw.
    ASSERT_FALSE(pidText.empty());
    const pid_t grandchild = std::stoi(pidText);
    // An empty handle is accepted as a process that has already gone; otherwise its end is
    // awaited.
    const platform::Handle watched(testing::watchProcess(grandchild));
    if (watched) {
        EXPECT_TRUE(platform::waitForExit(watched.get(), 30000));  // a bound, not a speed goal
    }
    kill(grandchild, SIGKILL);  // leaves nothing behind should it have survived
}

TEST(RunForErrorsTest, KeepsTheFirst8192BytesOfStandardError) {
    // Unlike runForOutput(), a nonzero exit code is returned together with the text and does not
    // raise a failure.
    const ProcessOutput result = runForErrors(child({"print", "err", "10000", "3"}));
    EXPECT_EQ(result.output, std::string(8192, 'x'));
    EXPECT_EQ(result.exitCode, 3);
}

TEST(JobTest, ChildWithoutStreamsStillStartsInTheJob) {
    Job job = Job::create();
    const platform::Handle process = launch(child({"sleep", "600000"}), nullptr, nullptr, &job);
    // Closing the job must end the child, which would otherwise sleep for a long time. The exit
    // code then shows SIGKILL: 128 + 9 = 137.
    job.close();
    EXPECT_EQ(platform::waitExitCode(process.get()), 128 + SIGKILL);
}

TEST(JobTest, MembersEndWhenTheOwnerDies) {
    platform::Handle output;
    const platform::Handle owner =
        launchProcess({toolPath("job_owner"), "/", {}}, false, &output, CaptureStream::Output, {}, nullptr, nullptr);
    // The owner prints the id of a process in its job; reading that line also waits until the
    // member exists.
    const pid_t memberId = std::stoi(readLine(output.get()));
    // Watching begins while the owner is alive, so the handle refers to the real member and not to
    // a later process that reuses its id.
    const platform::Handle member(testing::watchProcess(memberId));
    ASSERT_TRUE(member);
    // The owner is killed and gets no chance to close its job, so the member's end cannot depend
    // on cleanup code in the owner.
    platform::terminate(owner.get());
    EXPECT_TRUE(platform::waitForExit(member.get(), 30000));  // a bound, not a speed goal
    kill(memberId, SIGKILL);                                  // leaves nothing behind should the job have failed
}

}  // namespace
}  // namespace korvel
