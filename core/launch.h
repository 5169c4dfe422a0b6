// Starting child programs: the one launch operation, and waited and captured runs built on it.
#pragma once

#include "core/command_line.h"
#include "platform/handle.h"
#include "platform/process.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

enum class CaptureStream { Output, Error };

// The result of a captured run: the child's exit code and the collected bytes of one stream.
struct ProcessOutput {
    int exitCode = 0;
    std::string output;
};

// Ties children together: closing it, or the death of its owner, ends every member.
using Job = platform::ProcessGroup;

// A time-out of this many milliseconds means none.
inline constexpr std::uint32_t kNoTimeout = 4294967295u;

// Starts the child and returns its process handle. Exit codes are the child's exit status, or
// 128 + N when signal N ended it.
// - passStd: the child shares the caller's standard streams (a closed one becomes /dev/null);
//   otherwise its streams are /dev/null.
// - capture: given, the chosen stream goes into a pipe whose read end is stored there.
// - environment: "NAME=value" entries; empty inherits the caller's environment.
// - stdinPipe: given, a pipe feeds the child's input and its write end is stored there.
// - job: given, the child starts inside it, whatever else is given; it then leaves the
//   caller's process group and so the terminal's foreground.
// The child inherits no descriptor but its three streams.
platform::Handle launchProcess(const LaunchCommand& command, bool passStd, platform::Handle* capture,
                               CaptureStream captureStream, const std::vector<std::string>& environment,
                               platform::Handle* stdinPipe, const Job* job);

// With wait: the child's exit code. Without: 0 at once, the child left running on its own.
int runAndWait(const LaunchCommand& command, bool wait, bool passStd);

// Runs the child with one stream captured, at most maxBytes of it kept (the rest is read and
// dropped), the other streams on /dev/null. The child leads a process group of its own, and a
// time-out kills the whole group.
ProcessOutput runCaptured(const LaunchCommand& command, CaptureStream captureStream, std::size_t maxBytes,
                          const std::vector<std::string>& environment, std::uint32_t timeoutMs);

// An integration command's exit code and the first 1 MiB and one byte of its standard output.
ProcessOutput runIntegration(const LaunchCommand& command, const std::vector<std::string>& environment,
                             std::uint32_t timeoutMs);

// The output of that run when the command exited with 0 and wrote at most 1 MiB; otherwise
// throws "Cannot read integration settings".
std::string integrationOutput(ProcessOutput result);

// The standard output of an integration command that must exit with 0 and write at most 1 MiB.
std::string runForOutput(const LaunchCommand& command, const std::vector<std::string>& environment,
                         std::uint32_t timeoutMs);

// The exit code and the first 8,192 bytes of standard error of a child.
ProcessOutput runForErrors(const LaunchCommand& command);

}  // namespace korvel
