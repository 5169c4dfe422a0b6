/*
 * Starts a helper program in many ways and checks what it inherits, how its end is reported and
 * who collects it. ChildRun prepares a start, spawn turns it into a process handle, and the wait
 * and terminate functions act on that handle. hasNoChildren is the recurring final check: a child
 * left running or uncollected would show there, and would also disturb later tests in the same
 * process. Pipes carry the helper's answers back, and the test must close its own write end before
 * reading to the end.
 */
#include "platform/process.h"

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korvel::platform {
namespace {

using testing::hasNoChildren;
using testing::readAll;
using testing::readLine;
using testing::watchProcess;

// A start of the child tool with /dev/null streams, or a pipe's write end as output.
struct ChildRun {
    // The output descriptor is borrowed: the caller keeps it open until the spawn. A negative one
    // means the output is discarded.
    explicit ChildRun(std::vector<std::string> arguments, int output = -1) {
        start.program = testing::toolPath("child").native();
        start.arguments.push_back(start.program);
        start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
        start.folder = "/";
        // These are plain numbers owned by the handles below, so a ChildRun has to live until its
        // start has been used.
        start.streams = {input.get(), output >= 0 ? output : discard.get(), discard.get()};
    }
    Handle input = openNullDevice(false);
    Handle discard = openNullDevice(true);
    ChildStart start;
};

// Runs the child with its output in a pipe; returns what it wrote and its exit code.
std::pair<std::string, int> runForOutput(std::vector<std::string> arguments, const ProcessGroup* group = nullptr) {
    Pipe pipe = makePipe();
    ChildRun run(std::move(arguments), pipe.write.get());
    Handle process = spawn(run.start, group);
    // readAll waits for the end of the pipe, which cannot come while this process still holds a
    // write end.
    pipe.write.reset();
    std::string output = readAll(pipe.read.get());
    // Waiting comes after reading, so a child that fills the pipe is not left blocked while the
    // test waits for its exit.
    return {output, waitExitCode(process.get())};
}

TEST(HandleTest, ClosesOnDestructionAndBeforeTakingAnother) {
    Pipe first = makePipe();
    Pipe second = makePipe();
    const int firstRead = first.read.get();
    const int secondRead = second.read.get();
    // With read ends 3 and 5, the assignment closes 3, takes over 5 and leaves second.read empty,
    // so 5 has a single owner.
    first.read = std::move(second.read);
    // F_GETFD fails with -1 on a number that is no longer open.
    EXPECT_EQ(fcntl(firstRead, F_GETFD), -1);
    EXPECT_EQ(first.read.get(), secondRead);
    EXPECT_FALSE(second.read);
    { Handle dropped = std::move(first.read); }
    EXPECT_EQ(fcntl(secondRead, F_GETFD), -1);
}

TEST(SpawnTest, ExitCodeIsTheStatusOr128PlusTheSignal) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // On Linux SIGTERM is 15 and SIGKILL is 9, so those cases expect 143 and 137. A plain exit
    // status passes through unchanged, up to 255.
    const Case cases[] = {
        {{"exit", "0"}, 0},
        {{"exit", "7"}, 7},
        {{"exit", "255"}, 255},
        {{"raise", std::to_string(SIGTERM)}, 128 + SIGTERM},
        {{"raise", std::to_string(SIGKILL)}, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        ChildRun run(c.arguments);
        Handle process = spawn(run.start, nullptr);
        EXPECT_EQ(waitExitCode(process.get()), c.exitCode) << c.arguments[0] << " " << c.arguments[1];
    }
}

TEST(SpawnTest, MissingProgramOrFolderIsReportedByTheChild) {
    ChildRun missingProgram({"exit", "0"});
    missingProgram.start.program += "-missing";
    ChildRun missingFolder({"exit", "0"});
    missingFolder.start.folder = "/no/such/folder";
    // Both failures happen on the way to running the program, yet they must reach the caller as an
    // exception that carries the system's error code. joiningGroup stays false, which tells them
    // from a refused process group.
    for (const ChildStart* start : {&missingProgram.start, &missingFolder.start}) {
        try {
            spawn(*start, nullptr);
            ADD_FAILURE() << start->program << " started";
        } catch (const SpawnError& error) {
            EXPECT_NE(error.code().value(), 0);
            EXPECT_FALSE(error.joiningGroup());
        }
    }
    // The child that failed to start has been collected too, although no handle was returned for
    // it.
    EXPECT_TRUE(hasNoChildren());
}

TEST(SpawnTest, ChildSeesOnlyItsThreeStreams) {
    // Opened the careless way, without close-on-exec.
    const int stray = open("/dev/null", O_RDONLY);
    int strayPipe[2];
    ASSERT_EQ(pipe(strayPipe), 0);
    // The stray descriptors would survive exec, so their absence shows that the spawn itself kept
    // them from the child.
    EXPECT_EQ(runForOutput({"fds"}).first, "0 1 2");
    close(stray);
    close(strayPipe[0]);
    close(strayPipe[1]);
}

TEST(SpawnTest, ChildGetsDefaultSignalsAndAnEmptyMask) {
    // An ignored signal and a blocked mask both pass through exec, unlike a handler, so the spawn
    // has to reset them explicitly.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    sigaction(SIGUSR1, &ignore, &saved);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);

    EXPECT_EQ(runForOutput({"signals"}).second, 0);

    // Both settings belong to the test process and would otherwise carry over into later tests.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGUSR1, &saved, nullptr);
}

TEST(SpawnTest, ChildJoinsTheGroupOrStaysInOurs) {
    ProcessGroup group = ProcessGroup::create();
    // The helper writes its group and then its session. The trailing space is compared as well:
    // for group 123 the prefix is "123 ", which "1234 ..." does not match.
    EXPECT_EQ(runForOutput({"ids"}, &group).first.substr(0, std::to_string(group.id()).size() + 1),
              std::to_string(group.id()) + " ");
    EXPECT_EQ(runForOutput({"ids"}).first, std::to_string(getpgrp()) + " " + std::to_string(getsid(0)));
}

TEST(SpawnTest, ClosedGroupCannotBeJoined) {
    ProcessGroup group = ProcessGroup::create();
    group.close();
    ChildRun run({"exit", "0"});
    try {
        spawn(run.start, &group);
        ADD_FAILURE() << "started outside its group";
    } catch (const SpawnError& error) {
        // Tells a refused group from a program that could not run; the child must not be started
        // outside the group instead.
        EXPECT_TRUE(error.joiningGroup());
    }
}

TEST(ProcessGroupTest, ClosingEndsEveryMember) {
    ProcessGroup group = ProcessGroup::create();
    Pipe pipe = makePipe();
    ChildRun run({"tree"}, pipe.write.get());
    Handle process = spawn(run.start, &group);
    pipe.write.reset();
    // The helper reports the id of a process it started. That one is not our child, so
    // hasNoChildren says nothing about it and it needs a handle of its own, opened before the
    // group is closed.
    const Handle grandchild(watchProcess(std::stoi(readLine(pipe.read.get()))));
    ASSERT_TRUE(grandchild);

    group.close();
    EXPECT_EQ(waitExitCode(process.get()), 128 + SIGKILL);
    EXPECT_TRUE(waitForExit(grandchild.get(), 30000));  // a bound, not a speed goal
    EXPECT_TRUE(hasNoChildren());
}

TEST(ProcessGroupTest, TerminatingAGroupLeaderEndsWhatItStarted) {
    Pipe pipe = makePipe();
    ChildRun run({"tree"}, pipe.write.get());
    // Puts the child at the head of its own group, so that ending the group does not reach this
    // test program.
    run.start.leadsGroup = true;
    Handle process = spawn(run.start, nullptr);
    pipe.write.reset();
    const Handle grandchild(watchProcess(std::stoi(readLine(pipe.read.get()))));
    ASSERT_TRUE(grandchild);

    terminateGroup(process.get());
    EXPECT_TRUE(waitForExit(grandchild.get(), 30000));  // a bound, not a speed goal
    EXPECT_TRUE(hasNoChildren());
}

// A child in our own group is ended alone: the group is ours and the test runner's.
TEST(ProcessGroupTest, TerminatingAChildInOurGroupEndsOnlyIt) {
    ChildRun run({"sleep", "600000"});
    Handle process = spawn(run.start, nullptr);
    // Had the signal gone to the whole group, this program would have ended before the next check.
    terminateGroup(process.get());
    EXPECT_TRUE(hasNoChildren());
}

TEST(SpawnDetachedTest, ChildHasItsOwnSessionAndIsNeverOurs) {
    Pipe pipe = makePipe();
    ChildRun run({"ids"}, pipe.write.get());
    spawnDetached(run.start);
    // Checked before the output is read, so it holds whether or not the detached child is still
    // running.
    EXPECT_TRUE(hasNoChildren());
    pipe.write.reset();
    const std::string ids = readAll(pipe.read.get());
    // The text is the group, a space and the session: "812 812" gives "812".
    const std::string session = ids.substr(ids.find(' ') + 1);
    EXPECT_NE(session, std::to_string(getsid(0)));
    EXPECT_EQ(ids, session + " " + session);  // it leads its own session and group
}

TEST(SpawnDetachedTest, StartFailureIsStillReported) {
    ChildRun run({"exit", "0"});
    run.start.program += "-missing";
    EXPECT_THROW(spawnDetached(run.start), SpawnError);
    EXPECT_TRUE(hasNoChildren());
}

TEST(ProcessHandleTest, DroppingTheHandleLeavesNoZombie) {
    {
        ChildRun run({"exit", "0"});
        Handle process = spawn(run.start, nullptr);
        // -1 waits without a limit. The child has ended before its handle is dropped here, while
        // the second half drops the handle of one that may still be asleep.
        ASSERT_TRUE(waitForExit(process.get(), -1));
    }
    EXPECT_TRUE(hasNoChildren());

    ChildRun run({"sleep", "100"});
    Handle process = spawn(run.start, nullptr);
    // The duplicate refers to the same process and outlives the reset, so the test can still see
    // the child end. The 3 keeps it off the standard stream numbers.
    const Handle watch(fcntl(process.get(), F_DUPFD_CLOEXEC, 3));
    process.reset();
    ASSERT_TRUE(waitForExit(watch.get(), -1));
    // The background collector runs on its own schedule; give it ample time.
    for (int attempt = 0; attempt < 1000 && !hasNoChildren(); ++attempt) {
        // At most 1000 pauses of 10 ms, so about ten seconds before the check below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(hasNoChildren());
}

TEST(ProcessHandleTest, WaitEndsAtTheTimeOutAndTerminateCollects) {
    ChildRun run({"sleep", "600000"});
    Handle process = spawn(run.start, nullptr);
    // Running out of time returns false and leaves the child as it was.
    EXPECT_FALSE(waitForExit(process.get(), 10));
    terminate(process.get());
    EXPECT_TRUE(hasNoChildren());
}

// The owner of a dialog or job child: whichever way its scope is left, the child does not
// outlive it, a move hands it on without ending it, and a child waited for is only collected.
TEST(RunningChildTest, EndsAChildNotWaitedForWithItsLastOwner) {
    {
        ChildRun run({"sleep", "600000"});
        std::optional<RunningChild> moved;
        {
            RunningChild first(spawn(run.start, nullptr));
            // The emptied first is destroyed at the end of this block and must not end the child
            // it gave away.
            moved.emplace(std::move(first));
        }
        EXPECT_FALSE(hasNoChildren());
        try {
            // The optional still holds an object after this move, but one without a child.
            // Unwinding destroys owned, which has to end and collect the child before the handler
            // is entered.
            const RunningChild owned = std::move(*moved);
            throw std::runtime_error("The dialog's answer could not be read.");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(hasNoChildren());
    }
    ChildRun run({"exit", "3"});
    RunningChild child(spawn(run.start, nullptr));
    EXPECT_EQ(child.wait(), 3);
    // Waiting gives up the handle, so the destructor has nothing left to end.
    EXPECT_EQ(child.get(), -1);
    EXPECT_TRUE(hasNoChildren());
}

TEST(PipeTest, ReadWaitingTellsNothingFromBytesFromTheEnd) {
    Pipe pipe = makePipe(65536);
    EXPECT_EQ(fcntl(pipe.read.get(), F_GETPIPE_SZ), 65536);
    char buffer[8];
    // Three answers have to stay distinct: nullopt for a pipe that is empty but open, a count for
    // bytes, and 0 for the end once the writer is gone. Taking nullopt for 0 would end a read too
    // early.
    EXPECT_EQ(readWaiting(pipe.read.get(), buffer, sizeof buffer), std::nullopt);
    ASSERT_EQ(write(pipe.write.get(), "abc", 3), 3);
    EXPECT_EQ(readWaiting(pipe.read.get(), buffer, sizeof buffer), 3u);
    pipe.write.reset();
    EXPECT_EQ(readWaiting(pipe.read.get(), buffer, sizeof buffer), 0u);
}

TEST(StandardStreamTest, OurCloseOnExecDescriptorOnAFreeNumberIsNoStream) {
    EXPECT_TRUE(hasStandardStream(2));
    testing::DescriptorSwap closed(0, -1);
    EXPECT_FALSE(hasStandardStream(0));
    // An open takes the lowest free number, here 0. The descriptor is close-on-exec, so a started
    // program would not receive it, and it must not pass for standard input. It is also closed
    // before the swap above is undone, as it was declared later.
    const Handle null = openNullDevice(false);
    ASSERT_EQ(null.get(), 0);
    EXPECT_FALSE(hasStandardStream(0));
}

TEST(TerminalSignalsTest, IgnoredWhileHeldAndRestoredOnce) {
    auto action = [](int number) {
        struct sigaction current {};
        // A null new action makes this a pure query.
        sigaction(number, nullptr, &current);
        return current.sa_handler;
    };
    const auto before = action(SIGINT);
    {
        TerminalSignalsIgnored outer;
        {
            TerminalSignalsIgnored inner;
            EXPECT_EQ(action(SIGQUIT), SIG_IGN);
        }
        // The end of the inner scope must not restore the signals while the outer one still holds
        // them.
        EXPECT_EQ(action(SIGINT), SIG_IGN);
    }
    EXPECT_EQ(action(SIGINT), before);
    // Rules out a run that began with SIGINT ignored, where the equality above would prove
    // nothing.
    EXPECT_NE(action(SIGINT), SIG_IGN);
}

}  // namespace
}  // namespace korvel::platform
