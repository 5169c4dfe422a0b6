/*
 * Answers one tool call by running a Hub or Cloud operation and turning its result into JSON.
 * callHubTool checks the arguments, builds the Hub and hands over to dispatchHubTool, which
 * answers some tools itself and leaves the rest to projectTool. A refusal is an ordinary result
 * with an error and a kind; a failure travels as an exception up to callHubTool, which makes a
 * refusal of it unless it is a MissingVersion.
 */
#include "mcp/hub_tools.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "cli/json_views.h"
#include "cloud/account_views.h"
#include "cloud/cloud_flows.h"
#include "cloud/cloud_projects.h"
#include "opening/launch_plan.h"
#include "opening/project_create.h"
#include "cloud/project_links.h"
#include "core/hub_home.h"
#include "core/install_layout.h"
#include "core/missing_version.h"
#include "core/project_link.h"
#include "core/text.h"
#include "core/utf8.h"
#include "mcp/tool_arguments.h"

namespace hub::mcp {

namespace fs = std::filesystem;
using korvel::Json;

namespace {

// Counted in bytes, not characters; a message of exactly 512 still passes.
constexpr std::size_t kMessageLimit = 512;

Json refusal(std::string_view error, std::string_view kind) { return Json{{"error", error}, {"kind", kind}}; }

Json projectResult(const Json& project) { return Json{{"project", project}}; }

template <typename Each>
Json arrayOf(const auto& records, Each view) {
    Json array = Json::Array{};
    for (const auto& record : records) array.push(view(record));
    return array;
}

// Both manifests lie in one folder on disk; a folder that cannot be compared counts as another.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    // Asks the file system rather than comparing text, so two spellings of one folder, or a
    // symbolic link to it, still match.
    return fs::equivalent(a.parent_path(), b.parent_path(), ignored);
}

// Reads the arguments of all tools at once, each with a neutral default. A tool therefore cannot
// tell an omitted argument from an empty string, false or 0.
struct Arguments {
    explicit Arguments(const Json& json)
        : version(json.getString("version", "")),
          project(json.getString("project", "")),
          source(json.getString("source", "")),
          directory(json.getString("directory", "")),
          destination(json.getString("destination", "")),
          id(json.getString("id", "")),
          name(json.getString("name", "")),
          expected(json.getString("expected", "")),
          offline(json.getBool("offline", false)),
          zUp(json.getBool("zUp", false)),
          favorite(json.getBool("favorite", false)),
          revision(json.getInt("revision", 0)) {}

    std::string version;
    std::string project;
    std::string source;
    std::string directory;
    std::string destination;
    std::string id;
    std::string name;
    std::string expected;
    bool offline;
    bool zUp;
    bool favorite;
    std::int64_t revision;
};

Json installsResult(const Hub& hub) {
    return Json{{"channel", hub.effectiveChannel()},
                {"feedConfigured", !hub.feed().empty()},
                {"feedKind", hub.feedKind()},
                {"installs", arrayOf(hub.runtimes(), installJson)},
                {"storage", korvel::toUtf8(hub.home())},
                {"storageOverride", hubHomeOverridden()}};
}

Json resolveResult(const Hub& hub, const Project& project, const Arguments& arguments) {
    // An explicit version wins over the project's pin; with none given, a project pinned to 1.4
    // resolves 1.4.
    const Runtime engine = hub.resolveRuntime(arguments.version.empty() ? project.version : arguments.version);
    Json plan = launchPlanJson(runtimeToolCommand(engine, project, "editor", arguments.offline));
    // Taken from the engine that was found, not from the request.
    plan.member("version") = engine.version;
    plan.member("project") = projectJsonFor(hub, project);
    return plan;
}

Json pinResult(Hub& hub, Project project, const Arguments& arguments) {
    try {
        hub.pin(project.file, arguments.version, arguments.expected);
    } catch (const std::runtime_error& error) {
        // The conflict is known only by this exact text. If the message thrown by the pin
        // operation changes, conflicts are reported as general Hub failures instead.
        if (std::string_view(error.what()) != "Project version changed") throw;
        Json conflict = refusal("The project pin changed. Review the current version before retrying.", "conflict");
        // Read from the manifest again, since the record passed in may predate the change that
        // caused the conflict.
        conflict.member("current") = hub.readProject(project.file).version;
        return conflict;
    }
    // Updates the local copy, which is what projectJsonFor falls back on when the Hub does not
    // list the project.
    project.version = arguments.version;
    return projectResult(projectJsonFor(hub, project));
}

// The Cloud changes, refused while the active workspace has the project open.
Json cloudChange(Hub& hub, std::string_view name, const Project& project, const Arguments& arguments,
                 const fs::path& activeProject) {
    // An empty path means that no workspace is active. The test stands before all three changes,
    // so a refused call has altered nothing.
    if (!activeProject.empty() && sameFolder(project.file, activeProject)) {
        return refusal("Call workspace_disconnect and close the editor for this project first.", "workspace_active");
    }
    Project updated;
    if (name == "cloud_connect") {
        updated = cloudConnect(hub, project.file, arguments.id, arguments.name);
    } else if (name == "cloud_disconnect") {
        // The agent must name the link it means to remove: if it passes "a1" while the project is
        // now linked to "b2", the link stays. An omitted id is empty and conflicts with any linked
        // project.
        if (arguments.id != project.cloudId) {
            return refusal("The Cloud link changed. Review the current cloudId before retrying.", "conflict");
        }
        updated = cloudDisconnect(hub, project, arguments.id);
    } else {
        // Only cloud_pull is left here, because projectTool passes on just the three Cloud names.
        updated = cloudPull(hub, project);
    }
    return projectResult(projectJsonFor(hub, updated));
}

// Each name in this list needs a branch in projectTool, except hub_favorite, which is what its
// last else handles. A name added here alone would end up changing the favorite mark.
bool actsOnAProject(std::string_view name) {
    for (const std::string_view tool :
         {"hub_open", "hub_resolve", "hub_favorite", "hub_pin", "cloud_connect", "cloud_disconnect", "cloud_pull"}) {
        if (name == tool) return true;
    }
    return false;
}

// The tools that act on a project found by path, name or (for hub_open) link.
Json projectTool(Hub& hub, std::string_view name, const Arguments& arguments, const fs::path& activeProject) {
    // Checked before the lookup, so that an unknown tool is reported as such and not as a project
    // that was not found.
    if (!actsOnAProject(name)) throw std::invalid_argument("Unknown or unavailable tool");
    Project project;
    if (name == "hub_open" && isProjectLink(arguments.project)) {
        // An empty result means the user or the flow cancelled; that is answered as a refusal, not
        // thrown.
        std::optional<Project> opened = openProjectLink(hub, arguments.project, arguments.version, std::nullopt);
        if (!opened) return refusal("Opening the project link was cancelled", "cancelled");
        project = std::move(*opened);
    } else {
        project = hub.findProject(arguments.project);
    }
    if (name == "cloud_connect" || name == "cloud_disconnect" || name == "cloud_pull") {
        return cloudChange(hub, name, project, arguments, activeProject);
    }
    if (name == "hub_resolve") return resolveResult(hub, project, arguments);
    if (name == "hub_pin") return pinResult(hub, project, arguments);
    if (name == "hub_open") {
        // Reached for a project from a link as well as for one found by name or path.
        hub.openProject(project, arguments.version, false, arguments.offline);
    } else {
        hub.favorite(project.file, arguments.favorite);
    }
    // The record was read before the operation; projectJsonFor looks the project up again, so the
    // answer shows the new state.
    return projectResult(projectJsonFor(hub, project));
}

}  // namespace

std::string safeHubMessage(std::string_view message) {
    // The message is passed whole or replaced whole, never shortened. "Cannot open project" goes
    // through, while a text containing "://" or a single "@" gives the general sentence.
    const bool safe = message.size() <= kMessageLimit && korvel::isValidUtf8(message) &&
                      message.find("://") == std::string_view::npos &&
                      message.find_first_of("#@\r\n") == std::string_view::npos;
    return safe ? std::string(message) : "Hub operation failed. Check the project and Hub settings locally.";
}

Json projectJsonFor(const Hub& hub, const Project& project) {
    // Compares the paths as they are written, unlike sameFolder, so another spelling of a listed
    // path falls through to the record itself.
    for (const Project& listed : hub.projects()) {
        if (listed.file == project.file) return projectJson(listed);
    }
    return projectJson(project);
}

Json dispatchHubTool(Hub& hub, std::string_view name, const Json& json, const fs::path& activeProject) {
    const Arguments arguments(json);
    if (name == "hub_projects") return Json{{"projects", arrayOf(hub.projects(), projectJson)}};
    if (name == "hub_installs") return installsResult(hub);
    if (name == "hub_releases") return Json{{"releases", arrayOf(hub.releases(nullptr), releaseJson)}};
    if (name == "hub_install") {
        hub.install(arguments.version, false, "");
        return Json{{"installed", true}, {"version", arguments.version}};
    }
    if (name == "hub_create") {
        return projectResult(projectJson(hub.createProject(korvel::fromUtf8(arguments.directory), arguments.version)));
    }
    if (name == "hub_clone") {
        const Project source = hub.resolveProject(arguments.source);
        return projectResult(projectJson(createProjectFrom(hub, source.file, korvel::fromUtf8(arguments.destination),
                                                           arguments.zUp, arguments.version)));
    }
    if (name == "hub_track") return projectResult(projectJson(hub.track(korvel::fromUtf8(arguments.project), false)));
    if (name == "cloud_whoami") return Json{{"user", cloudUserJson(cloudWhoami())}};
    if (name == "cloud_projects") return Json{{"projects", listCloudProjects("")}};
    if (name == "cloud_members") return Json{{"members", cloudMembers(arguments.id)}};
    // An omitted revision is passed on as 0.
    if (name == "cloud_checkout") {
        return projectResult(
            projectJson(hub.checkoutCloudProject(arguments.id, korvel::fromUtf8(arguments.directory),
                                                 static_cast<std::uint64_t>(arguments.revision), arguments.version)));
    }
    return projectTool(hub, name, arguments, activeProject);
}

Json callHubTool(const Json& definition, const Json& arguments, const fs::path& activeProject) {
    try {
        // The inner handler covers validation alone, giving kind "arguments" and the message
        // unfiltered. An invalid_argument thrown later by a tool goes to the outer handler and
        // gets kind "hub".
        try {
            validateHubArguments(definition, arguments);
        } catch (const std::invalid_argument& error) {
            return refusal(error.what(), "arguments");
        }
        // Built inside the outer try, so a Hub that cannot be set up is answered as a refusal too.
        Hub hub(exeDir(), hubHome());
        return dispatchHubTool(hub, definition.at("name").asString(), arguments, activeProject);
    } catch (const MissingVersion&) {
        // Handlers are tried in order, so this rethrow must stay ahead of the general one.
        throw;
    } catch (const std::exception& error) {
        return refusal(safeHubMessage(error.what()), "hub");
    }
}

}  // namespace hub::mcp
