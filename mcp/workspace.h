// One workspace backend session: KorvelWorkspace of an engine, run as KorvelMcp's own child
// (direct) or held by the host and reached through host requests (hosted).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_line.h"
#include "core/json.h"
#include "core/runtime.h"
#include "mcp/hosted_protocol.h"
#include "mcp/workspace_hello.h"
#include "mcp/workspace_process.h"

namespace hub::mcp {

class Workspace {
public:
    static constexpr std::uint32_t kHelloTimeoutMs = 15000;
    static constexpr std::uint32_t kReplyTimeoutMs = 960000;

    // Starts a session backend of the engine and keeps its checked tools; with a host, the
    // host starts it. Sends no "open": the creator does.
    Workspace(std::filesystem::path projectFile, Runtime runtime, bool readOnly, bool guest, LauncherChannel* host);
    // Rebuilt from the "active" member of a session snapshot; starts nothing. Throws
    // std::invalid_argument "Invalid workspace project" for a file that does not suit the session.
    static std::unique_ptr<Workspace> fromLauncher(const korvel::Json& active, bool guest, LauncherChannel& host);

    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace();

    // Takes the host's channel number; throws "Invalid workspace channel" unless above 0.
    void setChannel(const korvel::Json& id);
    // Starts the command's backend (through the host when there is one); its parsed hello.
    WorkspaceHello startBackend(const korvel::LaunchCommand& command);

    // One request and its reply object.
    korvel::Json request(const korvel::Json& request);
    // The reply's result. An error reply of the backend is a BackendError of its kind; any
    // failure of the exchange closes the workspace and is a BackendError of kind "transport".
    korvel::Json call(const korvel::Json& request);
    // "status", "checkDetach" or "connect": nothing without a backend, or when the backend is
    // gone (for "status": whenever the exchange failed).
    std::optional<korvel::Json> tryOp(std::string_view op);
    korvel::Json callTool(const std::string& name, const korvel::Json& arguments);

    bool running();
    // Whether the backend runs; a gone one is closed.
    bool aliveOrClose();
    // Stops the own backend gracefully, or asks the host to close the channel; never fails.
    void close() noexcept;
    // Forgets the channel without closing it, so the host keeps the backend for the server
    // that follows.
    void leaveWithHost() noexcept { channel_ = 0; }

    // What a server that takes the session over needs: {"id": the channel or null, "file",
    // "runtime": the engine's installation view, "hello": rebuilt from the checked tools}.
    korvel::Json snapshot() const;

    bool hasBackend() const noexcept { return process_ != nullptr || channel_ != 0; }
    std::int64_t channel() const noexcept { return channel_; }
    const std::filesystem::path& projectFile() const noexcept { return projectFile_; }
    const Runtime& runtime() const noexcept { return runtime_; }
    const korvel::Json& tools() const noexcept { return tools_; }

private:
    Workspace(std::filesystem::path projectFile, Runtime runtime, LauncherChannel* host);

    LauncherChannel* host_;
    std::unique_ptr<WorkspaceProcess> process_;
    std::int64_t channel_ = 0;
    std::filesystem::path projectFile_;
    Runtime runtime_;
    korvel::Json tools_;
};

}  // namespace hub::mcp
