// The state of one MCP connection: the agent's options, the session flags, the active
// workspace and the tool and resource lists, and the handling of each line the agent sends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/runtime.h"
#include "mcp/hosted_protocol.h"
#include "mcp/workspace.h"

namespace hub::mcp {

// What the command line sets.
struct SessionOptions {
    std::string agent = "MCP";
    std::filesystem::path inviteFile;
    bool readOnly = false;
    bool hosted = false;
};

class Session {
public:
    // Start-up, shut-down and the tool and resource lists (session.cc)

    // With a host, workspace backends are run by it.
    Session(SessionOptions options, LauncherChannel* host);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // Leaves a hosted backend with its host, then closes the active workspace.
    ~Session();

    // A new session: the default engine's catalog, or a guest's invited workspace, whose
    // failures are thrown.
    void start();

    // Recomputes the lists from the hub tools and a backend's tool definitions, flagging a
    // notification for each listed list that changed.
    void rebuildLists(const korvel::Json& catalog);
    // Loads the default engine's catalog while no workspace is active; failures leave the
    // hub tools alone on the list.
    void refreshCatalog();
    const korvel::Json* findTool(std::string_view name) const;

    // The hosted lifecycle and the session carried over to a newer server (hosted_session.cc)

    // Serves the host's lifecycle messages until it closes the input between messages.
    void runHosted();
    // The session state a newer server takes over; changes nothing.
    korvel::Json snapshot() const;
    // Takes over the session of a snapshot made with the same options; asks nothing of the host.
    void restore(const korvel::Json& state);

    // JSON-RPC messages (json_rpc.cc)

    // The lines that answer one input line: the response, if any, then the due list-changed
    // notifications. Never throws for the line's content.
    std::vector<std::string> processLine(std::string_view line);
    // The response to one parsed message; none for a notification.
    std::optional<korvel::Json> handle(const korvel::Json& request);

    // Tool calls, connecting and disconnecting workspaces (session_tools.cc)

    // The tools/call result; a tool's failure is an error result, never thrown.
    korvel::Json callTool(const korvel::Json& definition, const korvel::Json& arguments);
    korvel::Json workspaceTool(const korvel::Json& definition, const korvel::Json& arguments);

private:
    // JSON-RPC methods and resources (json_rpc.cc)

    korvel::Json dispatch(const std::string& method, const korvel::Json& params, bool stateless);
    korvel::Json readResource(const korvel::Json& params);

    // Tool calls and workspaces (session_tools.cc)

    korvel::Json callToolOrThrow(const korvel::Json& definition, const korvel::Json& arguments, bool& isError);
    korvel::Json toolFailure(const korvel::Json& definition);
    korvel::Json connect(const korvel::Json& arguments);
    korvel::Json disconnect();

    // The agent's options and the host, fixed at construction (session.cc)
    SessionOptions options_;
    LauncherChannel* host_;
    bool guest_;
    // The handshake and list flags: json_rpc.cc answers by them, rebuildLists raises the
    // changes, hosted_session.cc carries them over
    bool initialized_ = false;
    bool listedTools_ = false;
    bool listedResources_ = false;
    bool toolsChanged_ = false;
    bool resourcesChanged_ = false;
    // The active workspace and the lists (session.cc, session_tools.cc)
    std::unique_ptr<Workspace> active_;
    std::optional<Runtime> catalogRuntime_;
    korvel::Json tools_ = korvel::Json::Array{};
    korvel::Json resources_ = korvel::Json::Array{};
};

// The tools/call result for a tool's result object (session_tools.cc): an image content item
// first when it has one (the member itself then null), then its compact text.
korvel::Json toolResult(korvel::Json result, bool isError);

}  // namespace hub::mcp
