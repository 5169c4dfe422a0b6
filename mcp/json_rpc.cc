// The JSON-RPC layer of a session: one input line to its response and notifications.
#include <exception>
#include <stdexcept>
#include <utility>

#include "mcp/server_info.h"
#include "mcp/session.h"

namespace hub::mcp {

using korvel::Json;

namespace {

constexpr std::int64_t kParseError = -32700;
constexpr std::int64_t kInvalidRequest = -32600;
constexpr std::int64_t kMethodNotFound = -32601;
constexpr std::int64_t kInvalidParams = -32602;
constexpr std::int64_t kUnsupportedVersion = -32022;

constexpr std::string_view kVersionKey = "io.modelcontextprotocol/protocolVersion";
constexpr std::string_view kClientInfoKey = "io.modelcontextprotocol/clientInfo";
constexpr std::string_view kCapabilitiesKey = "io.modelcontextprotocol/clientCapabilities";

// A protocol error that answers the request in place of a result.
class ProtocolError : public std::runtime_error {
public:
    ProtocolError(std::int64_t code, const char* message) : std::runtime_error(message), code(code) {}
    // Becomes the code of the error response; handle catches this type around dispatch.
    std::int64_t code;
};

// Also works for input that is no object, so an error can be built for any parsed value; a missing
// id gives null.
Json idOf(const Json& request) {
    return request.kind() == Json::Kind::Object && request.contains("id") ? request.at("id") : Json();
}

bool isObjectMember(const Json& object, std::string_view key) {
    return object.contains(key) && object.at(key).kind() == Json::Kind::Object;
}

// Results that a client may keep for a while get their cache terms too.
bool isCacheable(std::string_view method) {
    return method == "server/discover" || method == "tools/list" || method == "resources/list" ||
           method == "resources/templates/list" || method == "resources/read";
}

void addStatelessMembers(Json& result, std::string_view method) {
    if (isCacheable(method)) {
        result.member("ttlMs") = Json(0);
        result.member("cacheScope") = Json("private");
    }
    // Added to every stateless result, cacheable or not.
    result.member("resultType") = Json("complete");
    result.member("_meta").member("io.modelcontextprotocol/serverInfo") = serverInfo();
}

}  // namespace

// Gives at most one response, followed by up to two change notifications. The list may be empty,
// as for a client notification when no list has changed.
std::vector<std::string> Session::processLine(std::string_view line) {
    std::vector<std::string> lines;
    Json request;
    bool parsed = false;
    try {
        request = Json::parse(line);
        parsed = true;
    } catch (const std::exception& error) {
        // Without a parsed request there is no id to echo, so the response carries null. Pending
        // change notifications still follow it.
        lines.push_back(errorResponse(Json(), kParseError, error.what()).dump());
    }
    if (parsed) {
        try {
            if (std::optional<Json> response = handle(request)) lines.push_back(response->dump());
        } catch (const std::exception& error) {
            // Catches what handle did not answer itself: anything but a ProtocolError from
            // dispatch is reported as invalid parameters, under the request's own id.
            lines.push_back(errorResponse(idOf(request), kInvalidParams, error.what()).dump());
        }
    }
    // Reads and clears the flag in one step, so a change is announced once. Coming after the
    // request is handled, this also announces a change which that request caused.
    if (std::exchange(toolsChanged_, false)) {
        lines.emplace_back(R"({"jsonrpc":"2.0","method":"notifications/tools/list_changed"})");
    }
    if (std::exchange(resourcesChanged_, false)) {
        lines.emplace_back(R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})");
    }
    return lines;
}

std::optional<Json> Session::handle(const Json& request) {
    const Json id = idOf(request);
    if (request.kind() != Json::Kind::Object || request.getString("jsonrpc", "") != "2.0" ||
        !request.contains("method") || request.at("method").kind() != Json::Kind::String) {
        return errorResponse(id, kInvalidRequest, "Invalid request");
    }
    const std::string& method = request.at("method").asString();
    // A message without an id is never answered, even when its method is unknown. An id that is
    // present but null is not a notification and is refused below.
    if (!request.contains("id")) {
        if (method == "notifications/initialized") initialized_ = true;
        return std::nullopt;
    }
    if (id.kind() != Json::Kind::Int && id.kind() != Json::Kind::String) {
        // An id of another kind, such as null or an array, is not echoed; the response carries
        // null instead.
        return errorResponse(Json(), kInvalidRequest, "Invalid request identifier");
    }
    // Omitted parameters count as an empty object, while a positional array is refused on the next
    // line.
    const Json params = request.contains("params") ? request.at("params") : Json(Json::Object{});
    if (params.kind() != Json::Kind::Object) return errorResponse(id, kInvalidParams, "Expected named parameters");

    const Json meta = params.contains("_meta") ? params.at("_meta") : Json(Json::Object{});
    // Either the version key or the method makes a request stateless, so server/discover without
    // metadata is refused just below.
    const bool stateless = meta.contains(kVersionKey) || method == "server/discover";
    if (stateless) {
        const std::string version = meta.getString(kVersionKey, "");
        if (version.empty() || !isObjectMember(meta, kClientInfoKey) || !isObjectMember(meta, kCapabilitiesKey)) {
            return errorResponse(id, kInvalidParams, "Missing request metadata");
        }
        // One version alone is accepted in this mode. The error data lists the supported ones,
        // from which the client can choose again.
        if (version != kStatelessProtocolVersion) {
            return errorResponse(id, kUnsupportedVersion, "Unsupported protocol version",
                                 Json{{"requested", version}, {"supported", supportedProtocolVersions()}});
        }
    }
    Json result;
    // Other exceptions pass through to processLine, which has a single code for them.
    try {
        result = dispatch(method, params, stateless);
    } catch (const ProtocolError& error) {
        return errorResponse(id, error.code, error.what());
    }
    if (stateless) addStatelessMembers(result, method);
    return successResponse(id, std::move(result));
}

Json Session::dispatch(const std::string& method, const Json& params, bool stateless) {
    const std::string_view text = instructions(guest_);
    if (method == "initialize") {
        const std::string requested = params.getString("protocolVersion", "");
        // A request that brings its own metadata leaves the session as it was.
        if (!stateless) initialized_ = true;
        // An unsupported version is no error here: the answer offers the fallback version instead.
        return Json{{"capabilities", serverCapabilities()},
                    {"instructions", text},
                    {"protocolVersion",
                     isSupportedProtocolVersion(requested) ? std::string_view(requested) : kFallbackProtocolVersion},
                    {"serverInfo", serverInfo()}};
    }
    if (method == "server/discover") {
        return Json{{"capabilities", serverCapabilities()},
                    {"instructions", text},
                    {"serverInfo", serverInfo()},
                    {"supportedVersions", supportedProtocolVersions()}};
    }
    if (method == "ping") return Json(Json::Object{});
    // The methods above work before initialization, and stateless requests skip the test. For
    // others it precedes the method lookup, so an unknown method on a new session is told to
    // initialize first.
    if (!stateless && !initialized_) throw ProtocolError(kInvalidRequest, "Initialize the session first");
    if (method == "tools/list") {
        refreshCatalog();
        // Remembered for the snapshot: after a handover, only a list the agent has fetched is
        // announced as changed.
        listedTools_ = true;
        // Cleared after the refresh, as this response already carries the new list; otherwise
        // processLine would announce it right behind.
        toolsChanged_ = false;
        return Json{{"tools", tools_}};
    }
    if (method == "tools/call") {
        // Searches the catalog as it stands, without refreshing it as tools/list does.
        const Json* tool = findTool(params.at("name").asString());
        if (tool == nullptr) throw ProtocolError(kInvalidParams, "Unknown or unavailable tool");
        const Json arguments = params.contains("arguments") ? params.at("arguments") : Json(Json::Object{});
        if (arguments.kind() != Json::Kind::Object) {
            throw ProtocolError(kInvalidParams, "Expected tool arguments");
        }
        // The definition is copied: the call may replace the list it came from.
        return callTool(Json(*tool), arguments);
    }
    if (method == "resources/list") {
        refreshCatalog();
        // Same order as for the tools: refresh, remember the fetch, then drop the notification
        // that this response makes needless.
        listedResources_ = true;
        resourcesChanged_ = false;
        return Json{{"resources", resources_}};
    }
    if (method == "resources/templates/list") return Json{{"resourceTemplates", Json::Array{}}};
    if (method == "resources/read") return readResource(params);
    throw ProtocolError(kMethodNotFound, "Method not found");
}

Json Session::readResource(const Json& params) {
    const std::string& uri = params.at("uri").asString();
    std::string name;
    // Only a listed URI can be read, and its entry's name is the tool to call. There is no break,
    // so the last of several equal URIs would decide.
    for (const Json& resource : resources_.asArray()) {
        if (resource.at("uri").asString() == uri) name = resource.at("name").asString();
    }
    // An empty name stands for "not found", and this test comes first: an unknown URI is reported
    // as such even without a workspace.
    if (name.empty()) throw ProtocolError(kInvalidParams, "Unknown resource");
    if (!active_) throw ProtocolError(kInvalidParams, "Select a project with workspace_connect first");
    // Reading a resource means calling the workspace tool of the same name with no arguments. Its
    // result is embedded as JSON text, so the client has to parse that string separately.
    const Json result = active_->callTool(name, Json(Json::Object{}));
    return Json{
        {"contents", Json::Array{Json{{"mimeType", "application/json"}, {"text", result.dump()}, {"uri", uri}}}}};
}

}  // namespace hub::mcp
