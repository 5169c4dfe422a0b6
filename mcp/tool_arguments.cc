/*
 * Refuses a tool call whose arguments don't fit its definition. validateHubArguments checks the
 * call as a whole, then passes each member to checkMember, which goes by the schema type; strings
 * go on to checkString, which picks a rule by argument name. Refusals made here are
 * std::invalid_argument, which the session reports with the kind "arguments". Values are accepted
 * as they stand or refused, not normalised.
 */
#include "mcp/tool_arguments.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "cloud/cloud_id.h"
#include "core/project_link.h"
#include "core/text.h"
#include "core/version.h"

namespace hub::mcp {

using korvel::Json;

namespace {

constexpr std::string_view kLinkScheme = "korvel-project://";

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The name reaches the editor's command line as the value of an option, so it must not look
// like an option itself.
bool isSingleLineName(std::string_view name) {
    // The limit counts bytes: 64 letters of two bytes each just fit, 65 do not. The :// test keeps
    // links from passing as names.
    if (name.empty() || name.size() > 128 || name.starts_with("--") || name.find("://") != std::string_view::npos) {
        return false;
    }
    if (name.find_first_not_of(' ') == std::string_view::npos) return false;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // letters would be taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// A plain local path or project name; for a new directory also an absolute path. A backslash
// at the start or a colon anywhere would be a network, device or drive-relative path or a
// stream name elsewhere, so such values stay refused.
void checkLocalPath(std::string_view key, std::string_view value) {
    // Two leading separators are refused in either slash, also mixed, so //host/share fails while
    // /home/demo and games/demo pass.
    const bool plain = !value.empty() && value.find('\0') == std::string_view::npos && !value.starts_with("--") &&
                       value.find("://") == std::string_view::npos &&
                       value.find_first_of("#\r\n") == std::string_view::npos &&
                       !(value.size() >= 2 && isSeparator(value[0]) && isSeparator(value[1]));
    if (!plain) refuse("Expected a local project name or path");
    if (!korvel::isPathText(value)) refuse("Invalid UTF-8 path");
    if (value.starts_with('\\') || value.find(':') != std::string_view::npos) {
        refuse("Expected a local project name or path");
    }
    // Only the two keys for new directories need a leading slash; a project may be a relative path
    // or a bare name.
    if ((key == "directory" || key == "destination") && !value.starts_with('/')) {
        refuse("Use an absolute local path for the new directory");
    }
}

void checkProjectLink(const Json& arguments, std::string_view link) {
    // The kind test keeps asBool off a value of another type, whatever order the members are
    // checked in. Such a value is refused by checkMember in its own turn.
    if (arguments.contains("offline") && arguments.at("offline").kind() == Json::Kind::Bool &&
        arguments.at("offline").asBool()) {
        refuse("Use a local project for offline mode");
    }
    if (link.size() <= 16 || !link.starts_with(kLinkScheme) || link.find('#') != std::string_view::npos) {
        refuse("Use a Korvel project link without credentials");
    }
}

void checkString(std::string_view tool, const Json& arguments, const std::string& key, const std::string& value) {
    // The order of the branches matters: an empty expected has to be taken out before the last
    // one, whose path rule refuses empty text. A project link gets its own rule only for hub_open;
    // for other tools it falls to checkLocalPath, which refuses the ://.
    if (key == "id") {
        if (!korvel::cloud::isUuid(value)) refuse("Expected a lowercase Cloud project UUID");
    } else if (key == "name") {
        if (!isSingleLineName(value)) refuse("Expected a single-line project name up to 128 UTF-8 bytes");
    } else if (key == "version" || (key == "expected" && !value.empty())) {
        if (!isValidVersion(value)) refuse("Expected an exact Korvel version for " + key);
    } else if (key == "expected") {
        // The empty text stands for an unpinned project.
    } else if (key == "project" && tool == "hub_open" && isProjectLink(value)) {
        checkProjectLink(arguments, value);
    } else {
        checkLocalPath(key, value);
    }
}

void checkMember(std::string_view tool, const Json& arguments, const Json& property, const std::string& key,
                 const Json& value) {
    const Json* type = property.asObject().contains("type") ? &property.at("type") : nullptr;
    const std::string kind = type && type->kind() == Json::Kind::String ? type->asString() : std::string();
    if (kind == "boolean") {
        if (value.kind() != Json::Kind::Bool) refuse("Expected a boolean for " + key);
    } else if (kind == "integer") {
        // The bounds come from the schema. For revision, 1 to 2147483647 pass, while 0 and
        // 2147483648 do not. A property without a maximum gets 0 and so accepts nothing above it.
        if (value.kind() != Json::Kind::Int || value.asInt() < property.getInt("minimum", 0) ||
            value.asInt() > property.getInt("maximum", 0)) {
            refuse("Expected a positive 32-bit integer for " + key);
        }
    } else {
        if (value.kind() != Json::Kind::String) refuse("Expected a string for " + key);
        checkString(tool, arguments, key, value.asString());
    }
}

}  // namespace

void validateHubArguments(const Json& definition, const Json& arguments) {
    const std::string& tool = definition.at("name").asString();
    const Json& schema = definition.at("inputSchema");
    const Json::Object& properties = schema.at("properties").asObject();
    // Missing arguments are reported before wrong ones: hub_pin with a bad version and no expected
    // gets the message about expected.
    for (const Json& name : schema.at("required").asArray()) {
        if (!arguments.contains(name.asString())) refuse("Missing required argument: " + name.asString());
    }
    // The schema lists id and name as optional and does not say that they exclude each other, so
    // the rule stands here.
    if (tool == "cloud_connect" && arguments.contains("id") && arguments.contains("name")) {
        refuse("Omit id when choosing a new project name");
    }
    for (const auto& [key, value] : arguments.asObject()) {
        const auto property = properties.find(key);
        if (property == properties.end()) refuse("Unexpected Hub argument");
        checkMember(tool, arguments, property->second, key, value);
    }
}

}  // namespace hub::mcp
