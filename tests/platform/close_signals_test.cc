#include "platform/close_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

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

}  // namespace
