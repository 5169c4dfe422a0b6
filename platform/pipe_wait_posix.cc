/*
 * Talks to other processes over pipes with poll, steady-clock deadlines and a per-thread block of
 * SIGPIPE. waitForPipe and writeWithin watch the pipe and the process handle in one poll, so a
 * child that ends wakes them too; writeAllQuietly has no process to watch. Both writers hold a
 * SigpipeHeld through their whole loop and take the signal back on EPIPE, before its destructor
 * restores the mask.
 */
#include "platform/pipe_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/errno_posix.h"

namespace korvel::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.4 ms left polls for 1 ms instead of spinning on 0. A passed deadline gives 0,
// because poll takes a negative number as no limit.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Polls the descriptors until one is ready or the deadline passes; the poll's result.
int pollUntil(pollfd* watched, nfds_t count, Clock::time_point deadline) {
    // The time left is worked out anew on each retry, so signals cannot stretch the wait.
    return retryOnInterrupt([&] { return poll(watched, count, millisecondsLeft(deadline)); });
}

// Keeps SIGPIPE from this thread for its life: a write to a pipe without a reader then only
// fails with EPIPE, and the signal it raised is taken back, whatever the program does with it.
class SigpipeHeld {
public:
    SigpipeHeld() noexcept {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &saved_);
    }
    ~SigpipeHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

    // Must run before destruction, or unblocking delivers the signal. A SIGPIPE pending from
    // before is not ours and stays; a second one merges with it. The zero timeout returns at once
    // when nothing is pending.
    void takeBackRaised() noexcept {
        if (pendingBefore_) return;
        const timespec none{0, 0};
        retryOnInterrupt([&] { return sigtimedwait(&pipeSignal_, nullptr, &none); });
    }

private:
    sigset_t pipeSignal_;
    sigset_t saved_;
    bool pendingBefore_ = false;
};

}  // namespace

std::optional<PipeState> waitForPipe(int pipe, int process, int timeoutMs, std::error_code& error) {
    pollfd watched[2] = {{pipe, POLLIN, 0}, {process, POLLIN, 0}};
    if (pollUntil(watched, 2, Clock::now() + std::chrono::milliseconds(timeoutMs)) < 0) {
        error = lastError();
        return std::nullopt;
    }
    // poll counts a closed descriptor as ready instead of failing, so it is caught here.
    if ((watched[0].revents | watched[1].revents) & POLLNVAL) {
        error = std::make_error_code(std::errc::bad_file_descriptor);
        return std::nullopt;
    }
    int waiting = 0;
    // Asked after a time-out as well. Bytes can outlast their writers, so hungUp with waiting
    // above 0 means there is still something to read.
    if (ioctl(pipe, FIONREAD, &waiting) != 0) {
        error = lastError();
        return std::nullopt;
    }
    PipeState state;
    state.waiting = static_cast<std::size_t>(std::max(waiting, 0));
    state.hungUp = (watched[0].revents & (POLLHUP | POLLERR)) != 0;
    state.processEnded = (watched[1].revents & POLLIN) != 0;
    return state;
}

std::error_code writeWithin(int pipe, std::string_view bytes, int process, int timeoutMs) {
    const int flags = fcntl(pipe, F_GETFL);
    if (flags < 0) return lastError();
    // Only our own end of the pipe: the child's end keeps blocking reads.
    if ((flags & O_NONBLOCK) == 0 && fcntl(pipe, F_SETFL, flags | O_NONBLOCK) != 0) return lastError();
    // One limit for the whole write, not a fresh one for each wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    SigpipeHeld held;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            retryOnInterrupt([&] { return ::write(pipe, bytes.data() + done, bytes.size() - done); });
        // A non-blocking write may take only a part: of 100000 bytes, an empty pipe with room for
        // 65536 takes 65536, and the next round gets EAGAIN and polls.
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EPIPE) {
            held.takeBackRaised();
            return std::make_error_code(std::errc::broken_pipe);
        }
        if (written < 0 && errno != EAGAIN) return lastError();
        pollfd watched[2] = {{pipe, POLLOUT, 0}, {process, POLLIN, 0}};
        const int ready = pollUntil(watched, 2, deadline);
        if (ready < 0) return lastError();
        if (ready == 0) return std::make_error_code(std::errc::timed_out);
        // Checked even when the pipe has room, since another process may still hold its read end
        // open.
        if (watched[1].revents & POLLIN) return std::make_error_code(std::errc::broken_pipe);
    }
    return {};
}

std::error_code writeAllQuietly(int pipe, std::string_view bytes) {
    SigpipeHeld held;
    while (!bytes.empty()) {
        const ssize_t written = retryOnInterrupt([&] { return ::write(pipe, bytes.data(), bytes.size()); });
        if (written < 0 && errno == EPIPE) {
            held.takeBackRaised();
            return std::make_error_code(std::errc::broken_pipe);
        }
        // On a descriptor already set non-blocking, a full pipe ends the write here with EAGAIN,
        // as this loop does not poll.
        if (written < 0) return lastError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace korvel::platform
