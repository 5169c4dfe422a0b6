// The workspace backends the MCP adapter runs for its hosted server, kept across server
// replacements, and the server's four requests on them: open, close, running and request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/json.h"
#include "mcp/workspace_process.h"

namespace hub {

struct BackendSessions {
    static constexpr std::size_t kMaxOpen = 2;

    BackendSessions() = default;
    BackendSessions(const BackendSessions&) = delete;
    BackendSessions& operator=(const BackendSessions&) = delete;
    // Stops every backend still open, the highest id first.
    ~BackendSessions();

    std::map<std::int64_t, std::unique_ptr<WorkspaceProcess>> sessions;
    // Ids are never handed out twice, not even after a failed open.
    std::int64_t nextId = 1;
};

// The reply to one server request; throws when the request fails.
korvel::Json serveHostRequest(BackendSessions& sessions, const korvel::Json& message);

}  // namespace hub
