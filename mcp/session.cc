/*
 * Keeps the tool and resource lists of a connection in step with the backend that supplies them. A
 * normal session starts by asking the default engine for its catalog, a guest session by opening
 * the invited workspace; both hand the definitions to rebuildLists, which filters them and raises
 * the change flags. While a workspace is active, refreshCatalog leaves the lists alone.
 */
#include "mcp/session.h"

#include <array>
#include <exception>
#include <utility>

#include "core/hub.h"
#include "core/hub_home.h"
#include "core/install_layout.h"
#include "core/launch.h"
#include "core/text.h"
#include "mcp/tool_catalog.h"
#include "mcp/tool_filter.h"
#include "mcp/workspace_hello.h"

namespace hub::mcp {

using korvel::Json;

namespace {

constexpr std::uint32_t kCatalogTimeoutMs = 15000;

// The backend tools an agent may also read as resources, in list order.
constexpr std::array<std::string_view, 4> kResourceTools{"project_info", "catalog", "scene_read", "changes"};

Json resourceEntry(std::string_view tool) {
    return Json{{"mimeType", "application/json"}, {"name", tool}, {"uri", "korvel://workspace/" + std::string(tool)}};
}

}  // namespace

// guest_ reads options_, not the parameter, which has been moved from by then; this relies on
// options_ being declared before guest_.
Session::Session(SessionOptions options, LauncherChannel* host)
    : options_(std::move(options)), host_(host), guest_(!options_.inviteFile.empty()) {}

Session::~Session() {
    // The host keeps a hosted backend for the server version that follows.
    if (active_) active_->leaveWithHost();
}

void Session::start() {
    if (!guest_) {
        refreshCatalog();
        return;
    }
    const Hub hub(exeDir(), hubHome());
    active_ =
        std::make_unique<Workspace>(std::filesystem::path(), hub.resolveRuntime(""), options_.readOnly, true, host_);
    active_->call(Json{{"agent", options_.agent},
                       {"inviteFile", korvel::toUtf8(std::filesystem::absolute(options_.inviteFile))},
                       {"op", "open"}});
    rebuildLists(active_->tools());
}

void Session::rebuildLists(const Json& catalog) {
    const ToolFilter filter(options_.readOnly, guest_);
    Json::Array tools;
    if (!guest_) {
        filter.add(hubTools(), tools);
        filter.add(workspaceTools(), tools);
    }
    filter.add(catalog, tools);
    // An unchanged list raises no flag, and the resources follow from the tools alone, so they
    // need no second look.
    if (Json(tools) == tools_) return;
    toolsChanged_ = listedTools_;
    tools_ = std::move(tools);

    Json resources = Json::Array{};
    for (std::string_view name : kResourceTools) {
        // findTool looks in tools_, so the new tools must already be in place here.
        if (findTool(name) != nullptr) resources.push(resourceEntry(name));
    }
    if (resources == resources_) return;
    resourcesChanged_ = listedResources_;
    resources_ = std::move(resources);
}

void Session::refreshCatalog() {
    if (active_) return;
    try {
        const Hub hub(exeDir(), hubHome());
        Runtime engine = hub.resolveRuntime("");
        if (catalogRuntime_ && catalogRuntime_->bin == engine.bin && catalogRuntime_->version == engine.version) return;
        // Always a child of this process, also when a host runs the session backends.
        const std::string output =
            korvel::runForOutput(backendCommand(engine, true, false, false), {}, kCatalogTimeoutMs);
        rebuildLists(validateCatalog(engine, Json::parse(output)));
        // Recorded only after the lists are rebuilt. A failure clears it instead, so the next
        // refresh tries again even if the engine is the same.
        catalogRuntime_ = std::move(engine);
    } catch (const std::exception&) {
        catalogRuntime_.reset();
        rebuildLists(Json::Array{});
    }
}

// The pointer leads into tools_ and is no longer valid once rebuildLists replaces the list;
// nullptr means this session does not offer the tool.
const Json* Session::findTool(std::string_view name) const {
    for (const Json& tool : tools_.asArray()) {
        if (tool.at("name").asString() == name) return &tool;
    }
    return nullptr;
}

}  // namespace hub::mcp
