#include "core/launch.h"

#include "core/text.h"
#include "core/utf8.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace korvel {
namespace {

constexpr std::size_t kCommandLineLimit = 32766;
constexpr int kCapturePipeWithInput = 65536;
constexpr std::size_t kReadPiece = 4096;
constexpr int kWaitSliceMs = 15;
constexpr std::size_t kIntegrationOutputLimit = 1048576;
constexpr std::size_t kErrorTextLimit = 8192;

// Runs a platform step, turning its system error into the given message.
template <typename Step>
auto orFail(Step step, const char* message) {
    try {
        return step();
    } catch (const std::system_error&) {
        throw std::runtime_error(message);
    }
}

bool isAbsolute(const std::filesystem::path& path) { return !path.native().empty() && path.native().front() == '/'; }

platform::ChildStart checkedStart(const LaunchCommand& command, const std::vector<std::string>& environment) {
    if (!isAbsolute(command.exe) || !isAbsolute(command.cwd) || command.cwd.native().find('\0') != std::string::npos) {
        throw std::runtime_error("Expected absolute runtime paths");
    }
    const std::string line = describeCommand(command, false);
    fromUtf8(line);  // the line must convert: an argument that is not UTF-8 stops the launch
    if (utf16Length(line) > kCommandLineLimit) {
        throw std::runtime_error("Launch command exceeds the Windows length limit");
    }
    platform::ChildStart start;
    start.program = command.exe.native();
    start.arguments.push_back(command.exe.native());
    start.arguments.insert(start.arguments.end(), command.args.begin(), command.args.end());
    start.folder = command.cwd.native();
    start.environment = environment;
    return start;
}

// The child's three streams, the caller's copies of them that stay open until it has started,
// and the caller's ends of the pipes.
struct ChildStreams {
    std::array<int, 3> descriptors{};
    std::vector<platform::Handle> childEnds;
    platform::Handle captureEnd;
    platform::Handle inputEnd;
};

ChildStreams prepareStreams(bool passStd, bool capture, CaptureStream captureStream, bool stdinPipe) {
    ChildStreams streams;
    for (int stream = 0; stream < 3; ++stream) {
        if (passStd && platform::hasStandardStream(stream)) {
            streams.descriptors[stream] = stream;
            continue;
        }
        streams.childEnds.push_back(
            orFail([&] { return platform::openNullDevice(stream != 0); }, "Cannot open the null device"));
        streams.descriptors[stream] = streams.childEnds.back().get();
    }
    if (capture) {
        const std::optional<int> size = stdinPipe ? std::optional<int>(kCapturePipeWithInput) : std::nullopt;
        platform::Pipe pipe = orFail([&] { return platform::makePipe(size); }, "Cannot capture process output");
        streams.descriptors[captureStream == CaptureStream::Output ? 1 : 2] = pipe.write.get();
        streams.childEnds.push_back(std::move(pipe.write));
        streams.captureEnd = std::move(pipe.read);
    }
    if (stdinPipe) {
        platform::Pipe pipe = orFail([] { return platform::makePipe(); }, "Cannot redirect process input");
        streams.descriptors[0] = pipe.read.get();
        streams.childEnds.push_back(std::move(pipe.read));
        streams.inputEnd = std::move(pipe.write);
    }
    return streams;
}

[[noreturn]] void throwStartFailure(const LaunchCommand& command, const platform::SpawnError& error) {
    if (error.joiningGroup()) throw std::runtime_error("Cannot isolate workspace backend");
    throw std::runtime_error("Cannot launch " + toUtf8(command.exe.filename()) + " (system error " +
                             std::to_string(error.code().value()) + ")");
}

// Reads one piece of what is waiting in the pipe; 0 when nothing is. The pipe is closed at its
// end, so later waits no longer wake on it.
std::size_t readPiece(platform::Handle& pipe, std::array<char, kReadPiece>& piece) {
    if (!pipe) return 0;
    const std::optional<std::size_t> count = orFail(
        [&] { return platform::readWaiting(pipe.get(), piece.data(), piece.size()); }, "Cannot read process output");
    if (!count) return 0;
    if (*count == 0) pipe.reset();
    return *count;
}

int exitCodeOf(const platform::Handle& process) {
    return orFail([&] { return platform::waitExitCode(process.get()); }, "Cannot read the Korvel exit code");
}

// The launch itself; with leadsGroup (and no job) the child leads a process group of its own.
platform::Handle launchChild(const LaunchCommand& command, bool passStd, platform::Handle* capture,
                             CaptureStream captureStream, const std::vector<std::string>& environment,
                             platform::Handle* stdinPipe, const Job* job, bool leadsGroup) {
    platform::ChildStart start = checkedStart(command, environment);
    start.leadsGroup = leadsGroup;
    ChildStreams streams = prepareStreams(passStd, capture != nullptr, captureStream, stdinPipe != nullptr);
    start.streams = streams.descriptors;
    platform::Handle process;
    try {
        process = platform::spawn(start, job);
    } catch (const platform::SpawnError& error) {
        throwStartFailure(command, error);
    }
    if (capture != nullptr) *capture = std::move(streams.captureEnd);
    if (stdinPipe != nullptr) *stdinPipe = std::move(streams.inputEnd);
    return process;
}

}  // namespace

platform::Handle launchProcess(const LaunchCommand& command, bool passStd, platform::Handle* capture,
                               CaptureStream captureStream, const std::vector<std::string>& environment,
                               platform::Handle* stdinPipe, const Job* job) {
    return launchChild(command, passStd, capture, captureStream, environment, stdinPipe, job, false);
}

int runAndWait(const LaunchCommand& command, bool wait, bool passStd) {
    if (!wait) {
        // A child nobody waits for gets a session of its own and is never our child, so it
        // leaves no zombie and outlives any job its starter belongs to.
        platform::ChildStart start = checkedStart(command, {});
        const ChildStreams streams = prepareStreams(passStd, false, CaptureStream::Output, false);
        start.streams = streams.descriptors;
        try {
            platform::spawnDetached(start);
        } catch (const platform::SpawnError& error) {
            throwStartFailure(command, error);
        }
        return 0;
    }
    std::optional<platform::TerminalSignalsIgnored> terminalSignals;
    if (passStd) terminalSignals.emplace();
    const platform::Handle process =
        launchProcess(command, passStd, nullptr, CaptureStream::Output, {}, nullptr, nullptr);
    return exitCodeOf(process);
}

ProcessOutput runCaptured(const LaunchCommand& command, CaptureStream captureStream, std::size_t maxBytes,
                          const std::vector<std::string>& environment, std::uint32_t timeoutMs) {
    platform::Handle output;
    // A group of its own, so a time-out also ends what the child started: wrapper scripts run
    // the real program as their child.
    const platform::Handle process =
        launchChild(command, false, &output, captureStream, environment, nullptr, nullptr, true);
    const auto started = std::chrono::steady_clock::now();
    ProcessOutput result;
    std::array<char, kReadPiece> piece;
    bool ended = false;
    for (;;) {
        if (timeoutMs != kNoTimeout &&
            std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(timeoutMs)) {
            // Killed and collected before the failure leaves. SIGKILL cannot carry an exit
            // code of our choosing; after a time-out only the exception is seen.
            platform::terminateGroup(process.get());
            throw std::runtime_error("Integration command timed out");
        }
        const std::size_t count = readPiece(output, piece);
        if (count > 0) {
            // Bytes past the cap are read and dropped, so the child never blocks on a full pipe.
            result.output.append(piece.data(), std::min(count, maxBytes - result.output.size()));
            continue;
        }
        if (ended) {
            result.exitCode = exitCodeOf(process);
            return result;
        }
        // Waking on new output as well, so a talkative child is read at once.
        ended = orFail([&] { return platform::waitForExit(process.get(), kWaitSliceMs, output ? output.get() : -1); },
                       "Cannot wait for process");
    }
}

ProcessOutput runIntegration(const LaunchCommand& command, const std::vector<std::string>& environment,
                             std::uint32_t timeoutMs) {
    return runCaptured(command, CaptureStream::Output, kIntegrationOutputLimit + 1, environment, timeoutMs);
}

std::string integrationOutput(ProcessOutput result) {
    if (result.exitCode != 0 || result.output.size() > kIntegrationOutputLimit) {
        throw std::runtime_error("Cannot read integration settings");
    }
    return std::move(result.output);
}

std::string runForOutput(const LaunchCommand& command, const std::vector<std::string>& environment,
                         std::uint32_t timeoutMs) {
    return integrationOutput(runIntegration(command, environment, timeoutMs));
}

ProcessOutput runForErrors(const LaunchCommand& command) {
    return runCaptured(command, CaptureStream::Error, kErrorTextLimit, {}, kNoTimeout);
}

}  // namespace korvel
