// The MCP adapter behind `korvel mcp` of the installation root: it speaks to the agent over its
// standard streams and leaves the MCP work to the current version's hosted KorvelMcp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hub {

// The answer to an agent line that is too long or not UTF-8.
inline constexpr const char* kAgentLineRefused =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Expected UTF-8 JSON up to 16 MiB"}})";

// Serves the agent until its input ends or its output fails; 0, or throws.
int runMcpAdapter(const std::filesystem::path& root, const std::vector<std::string>& arguments);

}  // namespace hub
