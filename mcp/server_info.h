// What KorvelMcp tells every MCP client about itself: its name and version, capabilities,
// protocol versions, the agent instructions, and the form of a JSON-RPC error response.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.h"

namespace hub::mcp {

// The one version a request that carries its own protocol metadata may ask for.
inline constexpr std::string_view kStatelessProtocolVersion = "2026-07-28";
// What initialize settles on when the client asks for a version not supported.
inline constexpr std::string_view kFallbackProtocolVersion = "2025-11-25";

const korvel::Json& serverInfo();
const korvel::Json& serverCapabilities();
// Newest first.
const korvel::Json& supportedProtocolVersions();
bool isSupportedProtocolVersion(std::string_view version);

// The instructions of a normal session, or of a guest's invitation session.
std::string_view instructions(bool guest);

// {"jsonrpc": "2.0", "id": id, "error": {"code", "message"}}, with "data" in the error unless
// data is null.
korvel::Json errorResponse(const korvel::Json& id, std::int64_t code, std::string_view message,
                           const korvel::Json& data = korvel::Json());

korvel::Json successResponse(const korvel::Json& id, korvel::Json result);

}  // namespace hub::mcp
