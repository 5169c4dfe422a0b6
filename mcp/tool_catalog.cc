/*
 * Builds the tool definitions that describe the hub and workspace tools, in the form
 * validateHubArguments checks calls against. Small builders make the schema of each kind of
 * argument, toolDefinition wraps them with a name, a description and behaviour hints, and each
 * list is built once on first use. A change to a property's type or integer bounds therefore
 * changes both what the definition says and what is accepted; the rules by argument name stay in
 * the checker.
 */
#include "mcp/tool_catalog.h"

#include <utility>

namespace hub::mcp {

using korvel::Json;

namespace {

// The minimum length is there for readers of the schema; the checker does not read it and refuses
// empty strings by its own rules.
Json stringSchema(std::string_view description) {
    return Json{{"description", description}, {"minLength", 1}, {"type", "string"}};
}

Json localProject() { return stringSchema("Local project path or unique name from hub_projects."); }
Json projectOrLink() { return stringSchema("Local path, unique name or korvel-project:// link."); }
Json newDirectory() { return stringSchema("Absolute local path of a new project directory."); }
Json exactVersion() {
    return Json{{"description", "Exact Korvel version, for example 0.9.0."},
                {"maxLength", 64},
                {"minLength", 1},
                {"type", "string"}};
}
// Has no minLength, unlike exactVersion, because the empty string is a valid value here and stands
// for an unpinned project.
Json expectedPin() {
    return Json{{"description", "Current pin as observed, or an empty string if unpinned."},
                {"maxLength", 64},
                {"type", "string"}};
}
Json offline() { return Json{{"description", "Open a local copy without a server."}, {"type", "boolean"}}; }
Json cloudId() {
    return Json{{"description", "Lowercase project UUID from cloud_projects or a local cloudId."},
                {"format", "uuid"},
                {"type", "string"}};
}
// JSON Schema counts maxLength in characters while the checker counts bytes. A name of 100
// two-byte letters fits the schema but is refused at 200 bytes, so the description gives the limit
// in bytes.
Json cloudName() {
    return Json{{"description", "New Cloud name in up to 128 UTF-8 bytes. Defaults to the local name."},
                {"maxLength", 128},
                {"minLength", 1},
                {"type", "string"}};
}
// checkMember reads both bounds from here. Without the maximum it would accept no revision above
// 0.
Json revision() {
    return Json{{"description", "Exact revision to recover. Defaults to the current revision."},
                {"maximum", 2147483647},
                {"minimum", 1},
                {"type", "integer"}};
}
Json flag() { return Json{{"type", "boolean"}}; }
Json plainProject() { return Json{{"minLength", 1}, {"type", "string"}}; }

// The names must begin with workspace_, since the session routes by that prefix, and workspaceTool
// answers a name it has no branch for as a status request. All three have access class 0 and so
// carry the read-only hint.
Json buildWorkspaceTools() {
    Json tools = Json::Array{};
    tools.push(toolDefinition("workspace_connect",
                              "Select or switch to a local project by Hub name, folder, manifest or file inside it. "
                              "Attach to its editor or start the pinned engine headlessly. On error the previous "
                              "selection remains active.",
                              0, Json{{"project", plainProject()}}, {"project"}));
    tools.push(toolDefinition("workspace_status",
                              "Show the selected project, engine version and whether this adapter owns its editor.", 0,
                              Json::Object{}, {}));
    tools.push(toolDefinition("workspace_disconnect",
                              "Detach from the workspace. An owned editor must have no unsaved scenes.", 0,
                              Json::Object{}, {}));
    return tools;
}

}  // namespace

// Turns the access class into the three MCP hints. Classes 0 and 1 are read-only, 4 and 6
// destructive, and 1, 3, 5 and 6 open-world; class 2 has none of these. Class 6, for example,
// gives destructive true, open-world true and read-only false. The number itself is not kept in
// the definition, so classes 3 and 5 come out the same.
Json toolDefinition(std::string_view name, std::string_view description, int accessClass, Json properties,
                    const std::vector<std::string>& required) {
    Json requiredNames = Json::Array{};
    // Each name here must also be a key of properties, or no call could pass: the checker demands
    // a required name and refuses a key that properties lacks.
    for (const std::string& each : required) requiredNames.push(each);
    const bool openWorld = accessClass == 1 || accessClass == 3 || accessClass == 5 || accessClass == 6;
    return Json{{"annotations", Json{{"destructiveHint", accessClass == 4 || accessClass == 6},
                                     {"openWorldHint", openWorld},
                                     {"readOnlyHint", accessClass < 2}}},
                {"description", description},
                {"inputSchema", Json{{"additionalProperties", false},
                                     {"properties", std::move(properties)},
                                     {"required", std::move(requiredNames)},
                                     {"type", "object"}}},
                {"name", name}};
}

Json buildHubTools() {
    Json tools = Json::Array{};
    // Takes the access class before the description, the reverse of toolDefinition, so entries
    // can't be copied between the two forms unchanged.
    const auto add = [&tools](std::string_view name, int accessClass, std::string_view description, Json properties,
                              const std::vector<std::string>& required) {
        tools.push(toolDefinition(name, description, accessClass, std::move(properties), required));
    };
    add("hub_projects", 0, "List local Hub projects, pins, favorites and availability.", Json::Object{}, {});
    add("hub_installs", 0,
        "Show Hub storage, overrides, engines, default engine, release channel and catalog type (official, https, "
        "local or disabled) without contacting the catalog.",
        Json::Object{}, {});
    add("hub_releases", 1,
        "Read releases from the active catalog. Official and custom HTTPS catalogs require a network connection. "
        "Check hub_installs for feedKind and channel.",
        Json::Object{}, {});
    add("hub_resolve", 0, "Plan a local editor launch without running it or changing project history.",
        Json{{"project", localProject()}, {"version", exactVersion()}, {"offline", offline()}}, {"project"});
    // The one tool here whose project may be a link. checkString applies the link rule by this
    // tool's name, so a rename has to be made there too.
    add("hub_open", 3, "Launch the editor. Project links require interactive user confirmation.",
        Json{{"project", projectOrLink()}, {"version", exactVersion()}, {"offline", offline()}}, {"project"});
    add("hub_create", 2, "Create a blank project and pin its engine in a new directory.",
        Json{{"directory", newDirectory()}, {"version", exactVersion()}}, {"directory"});
    add("hub_clone", 2,
        "Copy into a new project. zUp converts scene and prefab transforms using the default or specified engine. "
        "Review custom scripts, data and shaders manually.",
        Json{{"source", localProject()}, {"destination", newDirectory()}, {"version", exactVersion()}, {"zUp", flag()}},
        {"source", "destination"});
    add("hub_track", 2, "Add an existing local project path to Hub without opening it.",
        Json{{"project", plainProject()}}, {"project"});
    add("hub_favorite", 2, "Set a local project's favorite flag.",
        Json{{"project", localProject()}, {"favorite", flag()}}, {"project", "favorite"});
    // All three arguments are required, so an agent has to state the pin it last saw, with an
    // empty string for none, before it can replace it.
    add("hub_pin", 4, "Change KorvelVersion.txt only if its current value matches expected.",
        Json{{"project", localProject()}, {"version", exactVersion()}, {"expected", expectedPin()}},
        {"project", "version", "expected"});
    add("hub_install", 5,
        "Install an exact engine version alongside the current default. Exact official versions use their own "
        "Stable or Preview catalog.",
        Json{{"version", exactVersion()}}, {"version"});
    add("cloud_whoami", 1, "Show the signed-in Cloud user's public profile.", Json::Object{}, {});
    add("cloud_projects", 1, "List accessible Cloud projects, roles and revisions.", Json::Object{}, {});
    add("cloud_members", 1, "List a Cloud project's members and roles. Requires ownership.", Json{{"id", cloudId()}},
        {"id"});
    // Leaving revision out means the current one; with a minimum of 1, no number such as 0 can
    // stand for that.
    add("cloud_checkout", 5,
        "Use the revision's engine or specify version to download without changing the pin. Reuse an existing "
        "workspace from hub_projects. Authors can recover an older revision as a local snapshot.",
        Json{{"id", cloudId()}, {"directory", newDirectory()}, {"revision", revision()}, {"version", exactVersion()}},
        {"id", "directory"});
    add("cloud_connect", 6,
        "Link a closed local project by Cloud id. Omit id to create a project with an optional name. A new or empty "
        "Cloud project receives a draft from local files.",
        Json{{"project", localProject()}, {"id", cloudId()}, {"name", cloudName()}}, {"project"});
    add("cloud_disconnect", 4,
        "Detach a closed local project only if the expected cloudId matches. Keep the local files and Cloud project.",
        Json{{"project", localProject()}, {"id", cloudId()}}, {"project", "id"});
    add("cloud_pull", 6,
        "Update a clean, closed checkout using the incoming revision's engine. Do not change the local pin first.",
        Json{{"project", localProject()}}, {"project"});
    return tools;
}

// Built on the first call and shared from then on, so sessions with different options read the
// same unfiltered list and apply their filter to it.
const Json& hubTools() {
    static const Json tools = buildHubTools();
    return tools;
}

const Json& workspaceTools() {
    static const Json tools = buildWorkspaceTools();
    return tools;
}

// Searches the full list, not the one filtered for a session, so callToolOrThrow never passes a
// hub tool's name on to a workspace backend, even if the session does not list that tool.
bool isHubTool(std::string_view name) {
    for (const Json& tool : hubTools().asArray()) {
        if (tool.at("name").asString() == name) return true;
    }
    return false;
}

}  // namespace hub::mcp
