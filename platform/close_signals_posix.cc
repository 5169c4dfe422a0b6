#include "platform/close_signals.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace korvel::platform {
namespace {

sigset_t setOf(const std::vector<int>& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals) sigaddset(&set, signal);
    return set;
}

// The close signals the program was not started with ignored: under nohup a hang-up must
// leave it running, and a blocked signal would be taken even though it is ignored.
std::vector<int> closeSignalsInUse() {
    std::vector<int> signals;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_IGN) signals.push_back(signal);
    }
    return signals;
}

}  // namespace

CloseSignals::CloseSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)), watched_(closeSignalsInUse()) {
    if (watched_.empty()) return;
    const sigset_t set = setOf(watched_);
    if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
        throw std::system_error(error, std::generic_category(), "Cannot block the close signals");
    }
    watcher_ = std::thread([this] {
        const sigset_t watched = setOf(watched_);
        for (;;) {
            int taken = 0;
            if (sigwait(&watched, &taken) != 0 || stopping_.load()) return;
            onSignal_();
        }
    });
}

CloseSignals::~CloseSignals() {
    if (watched_.empty()) return;
    stopping_.store(true);
    // Directed at the watcher, which is the thread waiting for it.
    pthread_kill(watcher_.native_handle(), watched_.front());
    watcher_.join();
    const sigset_t set = setOf(watched_);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace korvel::platform
