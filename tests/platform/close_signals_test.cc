#include "platform/close_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

TEST(CloseSignals, EachCloseSignalReachesTheWatcherInsteadOfEndingTheProgram) {
    std::mutex mutex;
    std::condition_variable changed;
    int taken = 0;
    {
        korvel::platform::CloseSignals signals([&] {
            std::lock_guard lock(mutex);
            ++taken;
            changed.notify_all();
        });
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            const int before = taken;
            ASSERT_EQ(kill(getpid(), signal), 0);
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return taken == before + 1; }))
                << signal;
        }
    }
    // Stopping the watch is not taken for a signal, and leaves the signals as they were.
    EXPECT_EQ(taken, 3);
    sigset_t blocked;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
    EXPECT_FALSE(sigismember(&blocked, SIGTERM));
}

// tools/close_watch started with the signals given ignored, as nohup starts a program with SIGHUP
// ignored; it writes "close" for each close signal its watch takes.
class CloseWatch {
public:
    explicit CloseWatch(const std::vector<int>& ignored) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("No pipe.");
        const std::string program = korvel::testing::toolPath("close_watch").string();
        pid_ = fork();
        if (pid_ == 0) {
            for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
            for (int signal : ignored) ::signal(signal, SIG_IGN);
            dup2(input[0], 0);
            dup2(output[1], 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~CloseWatch() {
        if (input_ >= 0) finish();
        close(output_);
    }
    CloseWatch(const CloseWatch&) = delete;
    CloseWatch& operator=(const CloseWatch&) = delete;

    std::string line() const { return korvel::testing::readLine(output_); }
    void send(int signal) const { ASSERT_EQ(kill(pid_, signal), 0); }

    // Ends its input: the rest of what it wrote and its exit status.
    std::pair<std::string, int> finish() {
        close(input_);
        input_ = -1;
        std::string rest = korvel::testing::readAll(output_);
        int status = 0;
        waitpid(pid_, &status, 0);
        return {rest, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

TEST(CloseSignals, ASignalTheProgramWasStartedWithIgnoredStaysIgnored) {
    {
        // A hang-up pending before a termination is taken first, so a watched one shows as a
        // second close.
        CloseWatch nohup({SIGHUP});
        ASSERT_EQ(nohup.line(), "ready");
        nohup.send(SIGHUP);
        nohup.send(SIGTERM);
        EXPECT_EQ(nohup.line(), "close");
        EXPECT_EQ(nohup.finish(), (std::pair<std::string, int>{"", 0}));
    }
    {
        CloseWatch plain({});
        ASSERT_EQ(plain.line(), "ready");
        plain.send(SIGHUP);
        EXPECT_EQ(plain.line(), "close");
        EXPECT_EQ(plain.finish(), (std::pair<std::string, int>{"", 0}));
    }
    {
        // With termination ignored the watch still stops cleanly.
        CloseWatch quiet({SIGTERM, SIGINT});
        ASSERT_EQ(quiet.line(), "ready");
        quiet.send(SIGTERM);
        quiet.send(SIGHUP);
        EXPECT_EQ(quiet.line(), "close");
        EXPECT_EQ(quiet.finish(), (std::pair<std::string, int>{"", 0}));
    }
}

}  // namespace
