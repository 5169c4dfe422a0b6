// Reading and classifying the MCP server entry "korvel" that Codex reports.
#pragma once

#include <filesystem>

#include "core/json.h"

namespace hub {

enum class CodexStatus {
    Unclassified = 0,  // codex answered, but not in a way that can be classified
    Absent = 1,
    Connected = 2,  // exactly the entry this installation registers
    Previous = 3,   // an older installation's launcher or argument list
    Disabled = 4,
    Changed = 5,   // an entry of the name, configured otherwise
    NotFound = 6,  // no codex program; only codexStatus reports it
};

// The state of one entry as codex prints it, for the installation root; throws on malformed
// members and on a command that is not UTF-8.
CodexStatus classifyCodexEntry(const korvel::Json& entry, const std::filesystem::path& root);

// Asks codex for the entry, falling back to its list when codex refuses; throws when codex
// cannot be run, is late, or prints what cannot be read.
CodexStatus codexEntryStatus(const std::filesystem::path& codex, const std::filesystem::path& root);

}  // namespace hub
