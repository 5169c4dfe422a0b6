// One hosted KorvelMcp child and the exchange of one message with it, during which the adapter
// serves the server's requests for workspace backends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "launchers/backend_sessions.h"
#include "mcp/workspace_process.h"

namespace hub {

inline constexpr const char* kIncompatibleAdapter = "Incompatible Korvel MCP adapter";

// Throws "Incompatible Korvel MCP adapter" when the condition is false.
void requireCompatibleAdapter(bool condition);

class HostedServer {
public:
    // Starts KorvelMcp of the version folder and requires its ready line naming that version;
    // a server that fails to start is stopped before the error leaves.
    HostedServer(const std::filesystem::path& versionFolder, const std::vector<std::string>& arguments);
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;
    // Gives the server the stop grace to end after its input closed.
    ~HostedServer();

    // Moves the old server's session into this one: its snapshot becomes this server's init;
    // returns once this server is prepared. No server request is served meanwhile.
    void takeOver(HostedServer& old);

    const std::string& version() const { return version_; }
    WorkspaceProcess& process() { return *process_; }

private:
    std::string version_;
    std::unique_ptr<WorkspaceProcess> process_;
};

std::unique_ptr<HostedServer> startHostedServer(const std::filesystem::path& versionFolder,
                                                const std::vector<std::string>& arguments);

// Sends the message and serves the server's requests until the message with the awaited "op"
// arrives; returns that message.
korvel::Json exchangeWithServer(BackendSessions& sessions, WorkspaceProcess& server, const korvel::Json& message,
                                std::string_view awaited);

}  // namespace hub
