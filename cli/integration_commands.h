// The korvel commands for the engine's tool integrations: codex and vscode.
#pragma once

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

// codex connect, reconnect or disconnect; prints nothing.
int codexCommand(const Hub& hub, Arguments arguments);

// vscode status or install; prints the extension's state.
int vscodeCommand(const Hub& hub, Arguments arguments);

}  // namespace hub
