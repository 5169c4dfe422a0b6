// Child programs: starting them without a shell, waiting for them, ending them, their pipes,
// and process groups that end their members together.
#pragma once

#include "platform/handle.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace korvel::platform {

// Everything a child starts with. The program is run directly: no PATH search, no shell.
struct ChildStart {
    std::string program;                   // absolute path of the program file
    std::vector<std::string> arguments;    // argv, the program's own path first
    std::string folder;                    // working folder
    std::vector<std::string> environment;  // "NAME=value" entries; empty: the caller's own
    std::array<int, 3> streams{};          // the caller's descriptors that become 0, 1 and 2
    bool leadsGroup = false;               // without a group to join: leads a new process group
};

// A start that failed; code() holds errno. joiningGroup() tells a group that could not be joined.
class SpawnError : public std::system_error {
public:
    SpawnError(int error, bool joiningGroup)
        : std::system_error(error, std::generic_category()), joiningGroup_(joiningGroup) {}
    bool joiningGroup() const noexcept { return joiningGroup_; }

private:
    bool joiningGroup_;
};

// A process group whose members all end when it is closed or when its owner process dies.
// A small holder process, forked from the owner, leads the group for its whole life, so the
// group id can never name someone else's processes; it kills the group when the owner's end of
// a pipe closes. Programs that call setsid or setpgid themselves leave the group.
class ProcessGroup {
public:
    // Throws std::system_error.
    static ProcessGroup create();

    ProcessGroup(ProcessGroup&& other) noexcept;
    ProcessGroup& operator=(ProcessGroup&& other) noexcept;
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;
    ~ProcessGroup();

    int id() const noexcept { return leader_; }
    // Kills every member with SIGKILL; later calls do nothing.
    void close() noexcept;

private:
    ProcessGroup(int leader, Handle tie) noexcept : leader_(leader), tie_(std::move(tie)) {}
    int leader_ = -1;
    Handle tie_;
};

// Starts a child and returns its process handle (a pidfd; closing it without waiting collects
// the child in the background once it ends). The child gets default signal dispositions, an
// empty signal mask and only descriptors 0 to 2; with a group it joins it, otherwise it leads a
// new group when the start asks for one, else it stays in the caller's process group; always in
// the caller's session. Throws SpawnError.
Handle spawn(const ChildStart& start, const ProcessGroup* group);

// Starts a child in a session of its own and leaves it running. It is never the caller's
// child, so no zombie is left and closing a process group spares it. Throws SpawnError.
void spawnDetached(const ChildStart& start);

// Waits up to timeoutMs milliseconds (-1: no limit) for the child to end, returning early when
// `input` (when not -1) has bytes waiting or has reached its end. True when the child has
// ended; it is not collected. Throws std::system_error.
bool waitForExit(int process, int timeoutMs, int input = -1);

// Waits without limit and collects the child: its exit status, or 128 + N when signal N ended
// it. Throws std::system_error.
int waitExitCode(int process);

// Kills the child with SIGKILL and collects it.
void terminate(int process) noexcept;

// Kills the child and, when it leads a process group, every other member of it with SIGKILL,
// then collects the child.
void terminateGroup(int process) noexcept;

// A started child that is killed and collected when dropped before it was waited for, so no
// way out of its owner's scope leaves it running.
class RunningChild {
public:
    explicit RunningChild(Handle process) noexcept : process_(std::move(process)) {}
    RunningChild(RunningChild&&) noexcept = default;
    RunningChild& operator=(RunningChild&&) = delete;
    ~RunningChild() { end(); }

    int get() const noexcept { return process_.get(); }
    // As waitExitCode; once it returns the child is collected and no longer owned.
    int wait();
    // Kills and collects the child now; later calls do nothing.
    void end() noexcept;

private:
    Handle process_;
};

// Reads what is waiting without blocking: nothing when no byte is waiting, 0 at the end of the
// pipe. Throws std::system_error.
std::optional<std::size_t> readWaiting(int descriptor, char* buffer, std::size_t size);

struct Pipe {
    Handle read;
    Handle write;
};

// A pipe whose ends are close-on-exec; a buffer size, when given, sets its capacity.
// Throws std::system_error.
Pipe makePipe(std::optional<int> bufferSize = std::nullopt);

// /dev/null, close-on-exec. Throws std::system_error.
Handle openNullDevice(bool forWriting);

// True when standard stream `descriptor` (0, 1 or 2) is open in the caller. A close-on-exec
// descriptor there is one of ours that took a free number, not a stream the caller was given.
bool hasStandardStream(int descriptor) noexcept;

// Every program calls this first: a write to a pipe whose reader is gone then fails with EPIPE
// instead of ending the program.
void ignoreSigpipe() noexcept;

// The id of the calling process.
int currentProcessId() noexcept;

// While one exists, SIGINT and SIGQUIT are ignored, so a key press on the terminal ends only
// the child the caller waits for. Nested and concurrent holders restore the old action once.
class TerminalSignalsIgnored {
public:
    TerminalSignalsIgnored();
    ~TerminalSignalsIgnored();
    TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
    TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;
};

}  // namespace korvel::platform
