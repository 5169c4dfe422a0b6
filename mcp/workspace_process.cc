/*
 * Exchanges single lines with a child program over two pipes. start creates the job first and
 * launches the child into it; after that each writeLine is expected to be answered by one
 * readLine, which keeps no bytes between calls. A failed read or write throws with a fixed message
 * and does not end the child. Ending it is left to stop, which waits for it, or release, which
 * does not.
 */
#include "mcp/workspace_process.h"

#include <chrono>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/pipe_wait.h"
#include "platform/process.h"

namespace hub {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// Whole milliseconds still left of the time-out, at least 0.
int millisecondsLeft(Clock::time_point started, std::uint32_t timeoutMs) {
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    // With a time-out of 15000 and 4000 used, 11000 remain; the cap keeps larger values within
    // int.
    return used >= timeoutMs
               ? 0
               : static_cast<int>(std::min<std::int64_t>(timeoutMs - used, std::numeric_limits<int>::max()));
}

bool endsWithin(const korvel::platform::Handle& process, std::uint32_t timeoutMs) noexcept {
    try {
        return korvel::platform::waitForExit(process.get(), static_cast<int>(timeoutMs));
    } catch (const std::system_error&) {
        // An exit that cannot be checked counts as not ended, so running answers true and stop
        // goes on to close the job.
        return false;
    }
}

}  // namespace

std::unique_ptr<WorkspaceProcess> WorkspaceProcess::start(const korvel::LaunchCommand& command, bool allowBreakaway) {
    // A job is a process group: a program the child starts in a session of its own leaves it
    // whether breakaway is allowed or not, so there is nothing to set.
    (void)allowBreakaway;
    std::unique_ptr<WorkspaceProcess> owned(new WorkspaceProcess);
    try {
        owned->job_.emplace(korvel::Job::create());
    } catch (const std::system_error&) {
        fail("Cannot create workspace job");
    }
    owned->process_ = korvel::launchProcess(command, false, &owned->output_, korvel::CaptureStream::Output, {},
                                            &owned->input_, &*owned->job_);
    return owned;
}

WorkspaceProcess::~WorkspaceProcess() { release(); }

std::string WorkspaceProcess::readLine(std::uint32_t timeoutMs) {
    const Clock::time_point started = Clock::now();
    if (timeoutMs == 0 || !output_) fail("Workspace backend timed out");
    std::string buffer;
    char chunk[kReadChunk];
    for (;;) {
        std::error_code error;
        const std::optional<korvel::platform::PipeState> state =
            korvel::platform::waitForPipe(output_.get(), process_.get(), millisecondsLeft(started, timeoutMs), error);
        if (!state) fail("Cannot wait for workspace backend");
        // Waiting bytes are taken before the end of the child is looked at, so a reply written
        // just before it exits is still read.
        if (state->waiting > 0) {
            std::optional<std::size_t> got;
            try {
                got = korvel::platform::readWaiting(output_.get(), chunk, std::min(state->waiting, kReadChunk));
            } catch (const std::system_error&) {
                fail("Cannot read workspace backend response");
            }
            if (!got || *got == 0) fail("Cannot read workspace backend response");
            const std::size_t before = buffer.size();
            buffer.append(chunk, *got);
            if (buffer.size() > kLineLimit) fail("Oversized workspace backend response");
            // Only the new bytes are searched: if "abc" is held and "d" with a newline arrives,
            // the search starts at 3 and finds the newline at 4, the last of 5 bytes.
            const std::size_t newline = buffer.find('\n', before);
            if (newline != std::string::npos) {
                // Bytes after the newline would be lost with the local buffer, so they are an
                // error.
                if (newline + 1 != buffer.size()) fail("Unexpected workspace backend output");
                buffer.pop_back();
                return buffer;
            }
            continue;
        }
        // Nothing waiting and no one left to write, or the child gone: a partial line is lost.
        if (state->hungUp || state->processEnded) fail("Workspace backend disconnected");
        if (millisecondsLeft(started, timeoutMs) == 0) fail("Workspace backend timed out");
    }
}

void WorkspaceProcess::writeLine(std::string_view line, std::uint32_t timeoutMs) {
    // A line break inside the text would reach the child as two requests.
    if (line.find_first_of("\r\n") != std::string_view::npos) fail("Expected a single-line request");
    std::string text(line);
    text += '\n';
    if (!input_ || text.size() > std::numeric_limits<std::uint32_t>::max()) {
        fail("Cannot write to the workspace backend");
    }
    const int limit = static_cast<int>(std::min<std::uint32_t>(timeoutMs, std::numeric_limits<int>::max()));
    if (korvel::platform::writeWithin(input_.get(), text, process_.get(), limit)) {
        fail("Cannot write to the workspace backend");
    }
}

bool WorkspaceProcess::running() const {
    if (!process_) return false;
    return !endsWithin(process_, 0);
}

void WorkspaceProcess::stop() noexcept {
    // End of input is the child's signal to exit. Closing the output too keeps it from blocking on
    // a full pipe that no one reads.
    input_.reset();
    output_.reset();
    if (process_ && !endsWithin(process_, kStopGraceMs) && job_) {
        job_->close();
        endsWithin(process_, kKillWaitMs);
    }
    release();
}

void WorkspaceProcess::release() noexcept {
    // This also runs after a normal exit, where closing the job ends programs the child left
    // running in it.
    if (job_) job_->close();
    job_.reset();
    process_.reset();
    output_.reset();
    input_.reset();
}

}  // namespace hub
