// The fake KorvelMcp's hosted side: what it does when run with --hosted-v1.
#pragma once

#include <filesystem>

#include "core/json.h"

namespace fake {

// Writes the script's "ready" line (default names the version folder), then answers the n-th
// line it reads with the n-th line of "answers" (a text exactly, an object compact, null: exit
// without an answer; nothing once they run out), one line at a time as the host reads them,
// logging every line read to "hosted-input.log" beside the program; exits 0 at the end of input.
int runHostedServer(const korvel::Json& script, const std::filesystem::path& folder);

}  // namespace fake
