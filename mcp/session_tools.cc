// The tools/call side of a session: dispatch to hub, workspace and engine tools, the mapping of
// every failure to an error result with a kind, and the three workspace tools.
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/hub.h"
#include "core/hub_home.h"
#include "core/install_layout.h"
#include "core/missing_version.h"
#include "core/text.h"
#include "mcp/backend_error.h"
#include "mcp/hub_tools.h"
#include "mcp/session.h"
#include "mcp/tool_arguments.h"
#include "mcp/tool_catalog.h"

namespace hub::mcp {

using korvel::Json;

namespace {

Json failure(std::string_view message, std::string_view kind) { return Json{{"error", message}, {"kind", kind}}; }

Json disconnected() { return Json{{"connected", false}}; }

// An error, such as a path that no longer exists, counts as not the same file, so connect opens a
// new workspace instead of failing here.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

bool sameEngine(const Runtime& a, const Runtime& b) { return a.bin == b.bin && a.version == b.version; }

}  // namespace

Json toolResult(Json result, bool isError) {
    Json content = Json::Array{};
    // The image gets its own content item and is nulled in the result, so its data is not repeated
    // in the text and in structuredContent. A result with image "AAA" and width 2 gives an image
    // item holding AAA, then a text item with image null and width 2.
    if (result.kind() == Json::Kind::Object && result.contains("image")) {
        content.push(Json{{"data", result.at("image")}, {"mimeType", "image/png"}, {"type", "image"}});
        result.member("image") = Json();
    }
    content.push(Json{{"text", result.dump()}, {"type", "text"}});
    Json answer{{"content", std::move(content)}, {"isError", isError}};
    // Clients accept only an object here; any other result reaches them as its text alone.
    if (result.kind() == Json::Kind::Object) answer.member("structuredContent") = std::move(result);
    return answer;
}

Json Session::callTool(const Json& definition, const Json& arguments) {
    bool isError = true;
    Json result;
    try {
        result = callToolOrThrow(definition, arguments, isError);
    } catch (const std::exception&) {
        result = toolFailure(definition);
        isError = true;
    }
    return toolResult(std::move(result), isError);
}

Json Session::callToolOrThrow(const Json& definition, const Json& arguments, bool& isError) {
    const std::string& name = definition.at("name").asString();
    if (isHubTool(name)) {
        std::filesystem::path activeProject;
        // Cloud tools are given the project file of a workspace that is still running. One that
        // has stopped is closed first, and the path stays empty as if no project were active.
        if (name.starts_with("cloud_") && active_) {
            if (active_->running()) {
                activeProject = active_->projectFile();
            } else {
                active_->close();
            }
        }
        Json result = callHubTool(definition, arguments, activeProject);
        isError = result.contains("error");
        // The default engine is resolved again after an install; with a workspace active the call
        // returns at once.
        if (!isError && name == "hub_install") refreshCatalog();
        return result;
    }
    // Tested before the backend call, so a backend tool with this prefix would never be reached.
    if (name.starts_with("workspace_")) {
        Json result = workspaceTool(definition, arguments);
        isError = false;
        return result;
    }
    if (!active_) {
        isError = true;
        return failure("Select a project with workspace_connect first.", "disconnected");
    }
    Json result = active_->callTool(name, arguments);
    // A status of another kind is the engine's own affair, not a failed scenario.
    isError = name == "scenario" && result.contains("status") && result.at("status") == Json("failed");
    return result;
}

// Called while the failure is being handled: rethrown here to read its type.
Json Session::toolFailure(const Json& definition) {
    const std::string& name = definition.at("name").asString();
    try {
        // Needs a handler in progress: without one, a bare throw ends the program through
        // std::terminate. The handlers below are tried in order, so the general std::exception one
        // has to stay last.
        throw;
    } catch (const MissingVersion& error) {
        Json result = failure(error.what(), "missing_version");
        result.member("version") = error.version;
        // The call is suggested only if this session offers hub_install; a guest's list, for
        // example, gets no hub tools.
        if (error.installable && findTool("hub_install") != nullptr) {
            result.member("install") = Json{{"arguments", {{"version", error.version}}}, {"name", "hub_install"}};
        }
        return result;
    } catch (const std::invalid_argument& error) {
        return failure(error.what(), "arguments");
    } catch (const BackendError& error) {
        Json result = failure(error.what(), error.data().getString("kind", ""));
        result.member("detail") = error.data();
        return result;
    } catch (const std::exception& error) {
        return failure(error.what(), name == "scenario" ? "scenario" : "connection");
    }
}

Json Session::workspaceTool(const Json& definition, const Json& arguments) {
    validateHubArguments(definition, arguments);
    const std::string& name = definition.at("name").asString();
    if (name == "workspace_connect") return connect(arguments);
    if (name == "workspace_disconnect") return disconnect();
    if (!active_) return disconnected();
    if (std::optional<Json> status = active_->tryOp("status")) return std::move(*status);
    // A workspace that gave no status is still named, so the agent can see which project to
    // connect again.
    return Json{{"connected", false}, {"project", korvel::toUtf8(active_->projectFile())}};
}

Json Session::disconnect() {
    if (active_) {
        // If checkDetach throws, active_ stays selected. The reset has to come before
        // refreshCatalog, which does nothing while a workspace is active.
        active_->tryOp("checkDetach");
        active_.reset();
        refreshCatalog();
    }
    return disconnected();
}

Json Session::connect(const Json& arguments) {
    const Hub hub(exeDir(), hubHome());
    const Project project = hub.findProject(arguments.at("project").asString());
    const Runtime engine = hub.resolveRuntime(project.version);
    // Connecting to the project that is already open reuses its backend, unless the engine now
    // resolved for the project differs from the running one. When the connect request yields
    // nothing, control goes on to open a new workspace.
    if (active_ && active_->aliveOrClose() && sameFile(active_->projectFile(), project.file)) {
        if (!sameEngine(active_->runtime(), engine)) {
            throw BackendError("The selected engine changed. Disconnect before switching versions.",
                               Json{{"kind", "version_mismatch"}, {"requested", engine.version}});
        }
        if (std::optional<Json> result = active_->tryOp("connect")) return std::move(*result);
    }
    if (active_) active_->tryOp("checkDetach");
    // The new workspace stays in a local until its open call and the list rebuild have succeeded.
    // An exception before the assignment to active_ destroys it and keeps the previous selection.
    auto opened = std::make_unique<Workspace>(project.file, engine, options_.readOnly, guest_, host_);
    Json result =
        opened->call(Json{{"agent", options_.agent}, {"op", "open"}, {"project", korvel::toUtf8(project.file)}});
    rebuildLists(opened->tools());
    active_ = std::move(opened);
    // The lists now come from this workspace. With the old record kept, a refresh after
    // disconnecting could take the default catalog as still loaded and leave this workspace's
    // tools on the list.
    catalogRuntime_.reset();
    return result;
}

}  // namespace hub::mcp
