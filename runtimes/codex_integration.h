// The hub's MCP server in Codex: its state for display, and connecting, disconnecting and
// reconnecting it through codex's own mcp commands.
#pragma once

#include "core/hub.h"
#include "runtimes/codex_entry.h"

namespace hub {

enum class CodexAction { Connect = 0, Disconnect = 1, Reconnect = 2 };

// Never throws: a missing codex reads as NotFound, any other failure as Unclassified.
CodexStatus codexStatus(const Hub& hub);

// Changes the entry as asked, or does nothing when it already is so; throws std::runtime_error
// with a message for the user.
void applyCodexAction(const Hub& hub, CodexAction action);

}  // namespace hub
