// The line channel to one child program that speaks a newline-delimited protocol on its
// standard streams, held in a job that ends it, and all it started, when the owner lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_line.h"
#include "core/launch.h"
#include "platform/handle.h"

namespace hub {

class WorkspaceProcess {
public:
    static constexpr std::size_t kReadChunk = 16384;
    static constexpr std::size_t kLineLimit = 134217728;
    static constexpr std::uint32_t kStopGraceMs = 15000;
    static constexpr std::uint32_t kKillWaitMs = 2000;

    // Starts the child with its input and output on pipes and its error stream on /dev/null.
    // Throws "Cannot create workspace job" or the launcher's message.
    static std::unique_ptr<WorkspaceProcess> start(const korvel::LaunchCommand& command, bool allowBreakaway);

    WorkspaceProcess(const WorkspaceProcess&) = delete;
    WorkspaceProcess& operator=(const WorkspaceProcess&) = delete;
    // Dropping the object without a stop ends the child at once.
    ~WorkspaceProcess();

    // One line without its newline, waiting at most timeoutMs in all.
    std::string readLine(std::uint32_t timeoutMs);
    // Sends the line and a newline, waiting at most timeoutMs while the child does not read.
    void writeLine(std::string_view line, std::uint32_t timeoutMs);
    bool running() const;
    // Closes the child's input and gives it the stop grace to exit before the job ends it.
    void stop() noexcept;
    // Closes everything without waiting, ending the child and its job.
    void release() noexcept;

private:
    WorkspaceProcess() = default;

    std::optional<korvel::Job> job_;
    korvel::platform::Handle process_;
    korvel::platform::Handle output_;
    korvel::platform::Handle input_;
};

}  // namespace hub
