/*
 * Builds the fixed JSON the server describes itself with and the two JSON-RPC response envelopes.
 * The constant values are made on first use and then shared by const reference, so a caller that
 * needs a changed one has to copy it. The version list is also what the support check searches.
 */
#include "mcp/server_info.h"

#include <utility>

#include "core/hub_version.h"

namespace hub::mcp {

using korvel::Json;

const Json& serverInfo() {
    static const Json info{{"name", "korvel"}, {"title", "Korvel"}, {"version", kHubVersion}};
    return info;
}

// listChanged tells clients to expect list-changed notifications; Session::rebuildLists raises the
// flags for them.
const Json& serverCapabilities() {
    static const Json capabilities{{"resources", {{"listChanged", true}}}, {"tools", {{"listChanged", true}}}};
    return capabilities;
}

const Json& supportedProtocolVersions() {
    static const Json versions = Json::Array{"2026-07-28", "2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
    return versions;
}

// Compares the whole text, so a version that is newer than the first entry or has a suffix is not
// supported.
bool isSupportedProtocolVersion(std::string_view version) {
    for (const Json& supported : supportedProtocolVersions().asArray()) {
        if (supported.asString() == version) return true;
    }
    return false;
}

// Both texts are string literals, so the returned view stays valid for the life of the program.
// The guest text names no hub, cloud or workspace tools, since rebuildLists adds none of those for
// a guest.
std::string_view instructions(bool guest) {
    if (guest) {
        return "This connection is restricted to the invited editor. Read project_info and scene_read first. Pass "
               "the observed revision as base. Preview edit_scene with dryRun=true. Preserve drafts.";
    }
    return "Use hub_projects and hub_installs for local discovery, cloud_projects for Cloud. Reuse a linked "
           "workspace. Use cloud_checkout only for a first download or an older snapshot. Before cloud_connect, "
           "cloud_disconnect or cloud_pull, call workspace_disconnect if that project is active and close its "
           "editor. On missing_version, offer the suggested hub_install call. With user approval install and retry "
           "the original operation without changing the project's pin. workspace_connect(project) selects or "
           "switches the active project, attaching to its editor or starting it headlessly. Each engine supplies "
           "its own tools. Check workspace_status if unsure. Only hub_open launches the GUI. Use public links only. "
           "Read project_info(compact=true) and scene_read after switching. Use the observed revision as base. "
           "Preview edit_scene with dryRun=true. Preserve drafts. Use scene_save with the latest base to commit "
           "your own draft. On conflict read and merge. Cloud saves use projectRevision. Publish only on explicit "
           "request.";
}

Json errorResponse(const Json& id, std::int64_t code, std::string_view message, const Json& data) {
    Json error{{"code", code}, {"message", message}};
    // Null stands for no data, so an explicit null member can't be sent this way.
    if (!data.isNull()) error.member("data") = data;
    return Json{{"error", std::move(error)}, {"id", id}, {"jsonrpc", "2.0"}};
}

Json successResponse(const Json& id, Json result) {
    return Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

}  // namespace hub::mcp
