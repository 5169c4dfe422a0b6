// One-shot runs of the engine's editor, whose failures are explained by its error output.
#pragma once

#include <string>

#include "core/command_line.h"

namespace hub {

// True on success, false when the user cancelled (exit code 2, where allowed); throws with the
// editor's error text, or a fixed sentence naming the exit code, on any other end.
bool runEditorCommand(const korvel::LaunchCommand& plan, bool allowCancel);

// The message for an editor that failed with `code` after writing `errors`.
std::string editorFailureMessage(int code, std::string errors);

}  // namespace hub
