/*
 * Builds the command that starts a backend and checks what comes back before a session relies on
 * it. parseRuntime accepts an engine only when it is ready and its folder and version are well
 * formed. validateCatalog compares a backend's hello with an engine and returns a copy of the tool
 * definitions; one bad tool rejects the whole catalog.
 */
#include "mcp/workspace_hello.h"

#include <set>
#include <stdexcept>
#include <string>

#include "core/text.h"
#include "core/version.h"
#include "mcp/backend_error.h"
#include "mcp/tool_catalog.h"
#include "platform/names.h"

namespace hub::mcp {
namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// A folder path that starts at the one root; "//" is no root of its own here.
bool isAbsoluteFolder(const std::string& text) { return startsWith(text, "/") && !startsWith(text, "//"); }

// The hub's own names, Cloud tools among them, are never the backend's.
bool isReservedName(const std::string& name) {
    return name.empty() || startsWith(name, "hub_") || startsWith(name, "workspace_") || isHubTool(name);
}

}  // namespace

korvel::LaunchCommand backendCommand(const Runtime& runtime, bool catalog, bool readOnly, bool guest) {
    korvel::LaunchCommand command;
    command.exe = runtime.bin / korvel::names::fileName(korvel::names::Program::Workspace);
    command.cwd = runtime.bin;
    // A catalog run takes neither limit, so readOnly and guest have no effect on it.
    if (catalog) {
        command.args.push_back("--catalog");
        return command;
    }
    command.args.push_back("--stdio");
    if (readOnly) command.args.push_back("--read-only");
    if (guest) command.args.push_back("--guest");
    return command;
}

Runtime parseRuntime(const korvel::Json& install) {
    Runtime runtime;
    const std::string& bin = install.at("bin").asString();
    runtime.version = install.at("version").asString();
    runtime.channel = install.at("channel").asString();
    runtime.bundled = install.at("bundled").asBool();
    runtime.managed = install.at("managed").asBool();
    runtime.ready = install.at("ready").asBool();
    if (!runtime.ready || !isAbsoluteFolder(bin) || !korvel::isPathText(bin) || !isValidVersion(runtime.version)) {
        throw std::invalid_argument("Invalid pinned workspace engine");
    }
    runtime.bin = korvel::fromUtf8(bin);
    return runtime;
}

korvel::Json validateCatalog(const Runtime& runtime, const WorkspaceHello& hello) {
    // A hello without a protocol reads as 0 and fails here as well.
    if (hello.getInt("protocol", 0) != 1) {
        throw backendError("This workspace requires a different Hub protocol.", "protocol");
    }
    const std::string version = hello.getString("version", "");
    // The match is exact: with engine 1.4.0 a hello of 1.4.1 is refused, and the error data
    // carries both versions.
    if (version != runtime.version) {
        throw BackendError(
            "The workspace version does not match the installed engine.",
            korvel::Json{{"actual", version}, {"kind", "version_mismatch"}, {"requested", runtime.version}});
    }
    const korvel::Json& tools = hello.at("tools");
    std::set<std::string> seen;
    for (const korvel::Json& tool : tools.asArray()) {
        const std::string& name = tool.at("name").asString();
        // The insert reports false for a name already seen, so a duplicate is refused.
        // ToolFilter::add looks inside the annotations for the read-only hint, so they must be an
        // object.
        if (isReservedName(name) || !seen.insert(name).second ||
            tool.at("inputSchema").kind() != korvel::Json::Kind::Object ||
            tool.at("annotations").kind() != korvel::Json::Kind::Object) {
            throw backendError("Invalid workspace tool catalog.", "catalog");
        }
    }
    return tools;
}

}  // namespace hub::mcp
