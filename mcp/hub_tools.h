// Runs one hub or Cloud tool of the catalog: checks its arguments, runs the one Hub operation it
// stands for on a fresh Hub, and answers with the operation's data or an error and its kind.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/hub.h"
#include "core/json.h"
#include "core/project.h"

namespace hub::mcp {

// The result object of the tool; every failure becomes {"error", "kind"} except
// hub::MissingVersion, which is thrown on for the session to answer. `activeProject` is the
// manifest of the active workspace, empty when none.
korvel::Json callHubTool(const korvel::Json& definition, const korvel::Json& arguments,
                         const std::filesystem::path& activeProject);

// The result of the tool's operation, or of its refusal; failures are thrown.
korvel::Json dispatchHubTool(Hub& hub, std::string_view name, const korvel::Json& arguments,
                             const std::filesystem::path& activeProject);

// projectJson of the project as the Hub now lists it, or of the record itself when unlisted.
korvel::Json projectJsonFor(const Hub& hub, const Project& project);

// The text an agent may see of a failure: the message itself unless it is long, not UTF-8, or
// could carry an address or a line break.
std::string safeHubMessage(std::string_view message);

}  // namespace hub::mcp
