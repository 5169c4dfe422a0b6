#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/errno_posix.h"

extern char** environ;

namespace korvel::platform {
namespace {

// What a child writes back when it cannot start; nothing arrives when the program runs, since
// exec closes the channel.
struct StartFailure {
    int joiningGroup;
    int error;
};

// Everything the child needs, made before the fork: after it the child may only make
// async-signal-safe calls, because other threads of the caller may hold locks.
struct ExecPlan {
    explicit ExecPlan(const ChildStart& start)
        : program(start.program.c_str()),
          folder(start.folder.c_str()),
          argv(pointersTo(start.arguments)),
          envp(pointersTo(start.environment)),
          env(start.environment.empty() ? environ : envp.data()),
          streams(start.streams),
          leadsGroup(start.leadsGroup) {}

    static std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        pointers.reserve(strings.size() + 1);
        for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
        pointers.push_back(nullptr);
        return pointers;
    }

    const char* program;
    const char* folder;
    std::vector<char*> argv;
    std::vector<char*> envp;
    char** env;
    std::array<int, 3> streams;
    bool leadsGroup;
};

class AllSignalsBlocked {
public:
    AllSignalsBlocked() noexcept {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t saved_;
};

// Forks with every signal blocked, so no handler of the caller runs in the child before the
// child has reset them. The child runs `inChild`, which never returns. Throws SpawnError.
template <typename InChild>
pid_t forkInto(InChild inChild) {
    pid_t child;
    int error;
    {
        AllSignalsBlocked blocked;
        child = fork();
        error = errno;
        if (child == 0) inChild();
    }
    if (child < 0) throw SpawnError(error, false);
    return child;
}

[[noreturn]] void reportFailure(int channel, bool joiningGroup) noexcept {
    const StartFailure failure{joiningGroup, errno};
    // If the parent cannot read it, nothing else can be done from here.
    [[maybe_unused]] const ssize_t written = ::write(channel, &failure, sizeof failure);
    _exit(127);
}

void restoreDefaultSignals() noexcept {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_DFL) {
            sigaction(number, &fallback, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void execChild(const ExecPlan& plan, int channel, int group) noexcept {
    // The channel and the stream sources may sit on 0 to 2 when the caller had those closed:
    // move them above before anything is placed there.
    if (channel < 3) {
        const int moved = fcntl(channel, F_DUPFD_CLOEXEC, 3);
        if (moved < 0) reportFailure(channel, false);
        channel = moved;
    }
    int sources[3];
    for (int stream = 0; stream < 3; ++stream) {
        const int source = plan.streams[stream];
        sources[stream] = source >= 3 ? source : fcntl(source, F_DUPFD_CLOEXEC, 3);
        if (sources[stream] < 0) reportFailure(channel, false);
    }
    restoreDefaultSignals();
    if (group != 0 && setpgid(0, group) != 0) reportFailure(channel, true);
    if (group == 0 && plan.leadsGroup && setpgid(0, 0) != 0) reportFailure(channel, false);
    for (int stream = 0; stream < 3; ++stream) {
        if (dup2(sources[stream], stream) < 0) reportFailure(channel, false);
    }
    // Marked rather than closed, so the channel stays usable until exec succeeds.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) reportFailure(channel, false);
    if (chdir(plan.folder) != 0) reportFailure(channel, false);
    execve(plan.program, plan.argv.data(), plan.env);
    reportFailure(channel, false);
}

Pipe startChannel() {
    try {
        return makePipe();
    } catch (const std::system_error& error) {
        throw SpawnError(error.code().value(), false);
    }
}

std::optional<StartFailure> readFailure(int channel) noexcept {
    StartFailure failure{};
    const ssize_t got = retryOnInterrupt([&] { return ::read(channel, &failure, sizeof failure); });
    if (got != static_cast<ssize_t>(sizeof failure)) return std::nullopt;
    return failure;
}

void collectChild(pid_t child) noexcept {
    retryOnInterrupt([&] { return waitpid(child, nullptr, 0); });
}

void collectProcess(int process, siginfo_t& info) {
    if (retryOnInterrupt([&] { return waitid(P_PIDFD, static_cast<id_t>(process), &info, WEXITED); }) != 0) {
        throw std::system_error(errno, std::generic_category());
    }
}

// The close function of process handles: a child still running is collected by a background
// thread once it ends, so dropping a handle never leaves a zombie behind.
void closeProcess(int process) noexcept {
    siginfo_t info{};
    const bool running = waitid(P_PIDFD, static_cast<id_t>(process), &info, WEXITED | WNOHANG) == 0 && info.si_pid == 0;
    if (running) {
        try {
            std::thread([process] {
                siginfo_t ended{};
                retryOnInterrupt([&] { return waitid(P_PIDFD, static_cast<id_t>(process), &ended, WEXITED); });
                closeDescriptor(process);
            }).detach();
            return;
        } catch (const std::system_error&) {
            // Without a thread the child stays a zombie once it ends; the handle still closes.
        }
    }
    closeDescriptor(process);
}

[[noreturn]] void holdGroup(int tie) noexcept {
    setpgid(0, 0);
    // Keep nothing but the pipe, so no file or stream of the owner stays open through here.
    if (tie > 0) close_range(0, static_cast<unsigned>(tie) - 1, 0);
    close_range(static_cast<unsigned>(tie) + 1, ~0U, 0);
    // Every signal stays blocked from the fork: only SIGKILL ends the holder early.
    char byte;
    while (retryOnInterrupt([&] { return ::read(tie, &byte, 1); }) > 0) {
    }
    ::kill(0, SIGKILL);
    _exit(0);
}

// The process id behind a pidfd, as the kernel shows it; -1 when unknown or already collected.
pid_t processIdOf(int process) noexcept {
    const std::string info = "/proc/self/fdinfo/" + std::to_string(process);
    const int file = open(info.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    char text[1024];
    const ssize_t got = ::read(file, text, sizeof text - 1);
    closeDescriptor(file);
    if (got <= 0) return -1;
    const std::string_view shown(text, static_cast<std::size_t>(got));
    constexpr std::string_view kField = "\nPid:\t";
    const std::size_t field = shown.find(kField);
    pid_t id = -1;
    if (field != std::string_view::npos) {
        const char* begin = shown.data() + field + kField.size();
        std::from_chars(begin, shown.data() + shown.size(), id);
    }
    return id;
}

std::mutex terminalSignalsLock;
int terminalSignalsHolders = 0;
struct sigaction savedInterrupt {};
struct sigaction savedQuit {};

}  // namespace

ProcessGroup ProcessGroup::create() {
    Pipe tie = makePipe();
    const pid_t leader = forkInto([&] { holdGroup(tie.read.get()); });
    // Also done here, so the group exists before the first member asks to join it.
    setpgid(leader, leader);
    return ProcessGroup(leader, std::move(tie.write));
}

ProcessGroup::ProcessGroup(ProcessGroup&& other) noexcept
    : leader_(std::exchange(other.leader_, -1)), tie_(std::move(other.tie_)) {}

ProcessGroup& ProcessGroup::operator=(ProcessGroup&& other) noexcept {
    if (this != &other) {
        close();
        leader_ = std::exchange(other.leader_, -1);
        tie_ = std::move(other.tie_);
    }
    return *this;
}

ProcessGroup::~ProcessGroup() { close(); }

void ProcessGroup::close() noexcept {
    if (leader_ < 0) return;
    ::kill(-leader_, SIGKILL);
    collectChild(leader_);
    tie_.reset();
    leader_ = -1;
}

Handle spawn(const ChildStart& start, const ProcessGroup* group) {
    const ExecPlan plan(start);
    Pipe channel = startChannel();
    const pid_t child = forkInto([&] { execChild(plan, channel.write.get(), group != nullptr ? group->id() : 0); });
    channel.write.reset();
    Handle process(pidfd_open(child, 0), closeProcess);
    const int openError = errno;
    if (const std::optional<StartFailure> failure = readFailure(channel.read.get())) {
        collectChild(child);
        throw SpawnError(failure->error, failure->joiningGroup != 0);
    }
    if (!process) {
        ::kill(child, SIGKILL);
        collectChild(child);
        throw SpawnError(openError, false);
    }
    return process;
}

void spawnDetached(const ChildStart& start) {
    const ExecPlan plan(start);
    Pipe channel = startChannel();
    const pid_t middle = forkInto([&] {
        // The middle process opens the session and forks once more, then ends: the child is
        // adopted by init (or the nearest subreaper), which collects it.
        if (setsid() < 0) reportFailure(channel.write.get(), false);
        const pid_t child = _Fork();
        if (child < 0) reportFailure(channel.write.get(), false);
        if (child == 0) execChild(plan, channel.write.get(), 0);
        _exit(0);
    });
    channel.write.reset();
    const std::optional<StartFailure> failure = readFailure(channel.read.get());
    collectChild(middle);
    if (failure) throw SpawnError(failure->error, false);
}

bool waitForExit(int process, int timeoutMs, int input) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd watched[2] = {{process, POLLIN, 0}, {input, POLLIN, 0}};
    const int ready = retryOnInterrupt([&] {
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        return poll(watched, 2, wait);
    });
    if (ready < 0) throw std::system_error(errno, std::generic_category());
    if (watched[0].revents & POLLNVAL) throw std::system_error(EBADF, std::generic_category());
    return (watched[0].revents & POLLIN) != 0;
}

int waitExitCode(int process) {
    siginfo_t info{};
    collectProcess(process, info);
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void terminate(int process) noexcept {
    pidfd_send_signal(process, SIGKILL, nullptr, 0);
    siginfo_t info{};
    retryOnInterrupt([&] { return waitid(P_PIDFD, static_cast<id_t>(process), &info, WEXITED); });
}

int RunningChild::wait() {
    const int code = waitExitCode(process_.get());
    process_.reset();
    return code;
}

void RunningChild::end() noexcept {
    if (!process_) return;
    terminate(process_.get());
    process_.reset();
}

void terminateGroup(int process) noexcept {
    // The child is not collected yet, so the group id it leads names no one else's processes.
    const pid_t id = processIdOf(process);
    if (id > 0 && getpgid(id) == id) ::kill(-id, SIGKILL);
    terminate(process);
}

std::optional<std::size_t> readWaiting(int descriptor, char* buffer, std::size_t size) {
    pollfd watched{descriptor, POLLIN, 0};
    const int ready = retryOnInterrupt([&] { return poll(&watched, 1, 0); });
    if (ready < 0) throw std::system_error(errno, std::generic_category());
    if (ready == 0) return std::nullopt;
    // Readable, hung up or failed: the read tells bytes from the end and from an error.
    const ssize_t got = retryOnInterrupt([&] { return ::read(descriptor, buffer, size); });
    if (got < 0) throw std::system_error(errno, std::generic_category());
    return static_cast<std::size_t>(got);
}

Pipe makePipe(std::optional<int> bufferSize) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    Pipe pipe{Handle(ends[0]), Handle(ends[1])};
    if (bufferSize && fcntl(pipe.write.get(), F_SETPIPE_SZ, *bufferSize) < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    return pipe;
}

Handle openNullDevice(bool forWriting) {
    const int descriptor = open("/dev/null", (forWriting ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category());
    return Handle(descriptor);
}

bool hasStandardStream(int descriptor) noexcept {
    const int flags = fcntl(descriptor, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) == 0;
}

void ignoreSigpipe() noexcept { signal(SIGPIPE, SIG_IGN); }

int currentProcessId() noexcept { return static_cast<int>(::getpid()); }

TerminalSignalsIgnored::TerminalSignalsIgnored() {
    std::lock_guard lock(terminalSignalsLock);
    if (terminalSignalsHolders++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInterrupt);
    sigaction(SIGQUIT, &ignore, &savedQuit);
}

TerminalSignalsIgnored::~TerminalSignalsIgnored() {
    std::lock_guard lock(terminalSignalsLock);
    if (--terminalSignalsHolders > 0) return;
    sigaction(SIGINT, &savedInterrupt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
}

}  // namespace korvel::platform
