// Bounded waits on the pipes to a child: how much its output holds, whether it hung up or the
// child ended, and writes that give up when the child ends or a time limit passes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace korvel::platform {

// What a child's output pipe shows after a wait.
struct PipeState {
    std::size_t waiting = 0;    // bytes that can be read at once
    bool hungUp = false;        // every writer closed its end
    bool processEnded = false;  // the child behind `process` has ended (not collected)
};

// Waits up to timeoutMs milliseconds for bytes on `pipe`, its hang-up or the end of the child
// behind the process handle `process`, then reports all three. Nothing when the wait failed.
std::optional<PipeState> waitForPipe(int pipe, int process, int timeoutMs, std::error_code& error);

// Writes every byte to `pipe`, waiting at most timeoutMs milliseconds while it is full; gives up
// as soon as the child behind `process` ends. A reader that has gone fails the write with
// std::errc::broken_pipe without raising SIGPIPE; running out of time is std::errc::timed_out.
std::error_code writeWithin(int pipe, std::string_view bytes, int process, int timeoutMs);

// Writes every byte to `pipe`, blocking while it is full, for a peer that is not a child of
// ours. A reader that has gone fails the write with std::errc::broken_pipe without raising
// SIGPIPE; the descriptor's flags stay as they are.
std::error_code writeAllQuietly(int pipe, std::string_view bytes);

}  // namespace korvel::platform
