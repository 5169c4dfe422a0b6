/*
 * Handlers for the Cloud sub-commands that work on a project or a checkout folder. They strip
 * flags and options, check the positionals, and resolve the project through the hub. Connect,
 * disconnect and save then run a Cloud flow directly; pull and checkout go through
 * withEngineInstall, which may run the action again; upload and publish start the editor and
 * return its exit code.
 */
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cloud_actions.h"
#include "cli/cloud_commands.h"
#include "cli/install_offer.h"
#include "cli/usage.h"
#include "cloud/cloud_flows.h"
#include "cloud/cloud_id.h"
#include "cloud/endpoint.h"
#include "opening/launch_plan.h"
#include "core/launch.h"
#include "core/text.h"

namespace hub {

namespace {

// "--id" must name a Cloud project, and then "--name" may not choose a new one as well.
void checkIdChoice(const std::string& id, const std::string& name) {
    // Both empty passes, as does a name alone. An id must be a UUID and stand without a name.
    if (!id.empty() && (!korvel::cloud::isUuid(id) || !name.empty())) throw Usage("Choose --id UUID or --name NAME");
}

void requireCloudId(std::string_view id) {
    if (!korvel::cloud::isUuid(id)) throw Usage("Expected a cloud project UUID");
}

// Whole decimal digits from 1 to 2,147,483,647; leading zeros are fine, signs and spaces are not.
std::uint64_t parseRevision(const std::string& text) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max();
    std::uint64_t revision = 0;
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    // A number too big for 64 bits comes back as an error and does not wrap; 2147483648 parses but
    // fails the kLargest test, and "007" gives 7.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), revision);
    if (!digitsOnly || error != std::errc() || end != text.data() + text.size() || revision == 0 ||
        revision > kLargest) {
        throw Usage("Expected a positive revision number");
    }
    return revision;
}

// The editor with the arguments, told the server in force, on korvel's own console streams;
// korvel ends with the editor's exit code.
int runEditor(korvel::LaunchCommand plan, const std::vector<std::string>& arguments) {
    plan.args.insert(plan.args.end(), arguments.begin(), arguments.end());
    plan.args.insert(plan.args.end(), {"--origin", korvel::cloud::serverUrl()});
    return korvel::runAndWait(plan, true, true);
}

}  // namespace

int cloudConnectCommand(Hub& hub, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    // takeOption refuses an empty value, so an empty id or name here means that the option was not
    // given.
    const std::string id = takeOption(arguments, "--id");
    const std::string name = takeOption(arguments, "--name");
    expectPositionals(arguments, 1);
    checkIdChoice(id, name);
    const Project project = hub.resolveProject(arguments.front());
    const Project connected = cloudConnect(hub, project.file, id, name);
    printProject(connected, json, connected.cloudId);
    return 0;
}

int cloudDisconnectCommand(Hub& hub, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    const std::string id = takeOption(arguments, "--id");
    expectPositionals(arguments, 1);
    // With no name to conflict, this only checks that a given id is a UUID.
    checkIdChoice(id, "");
    const Project project = hub.resolveProject(arguments.front());
    // Without --id the project's own link is used.
    const Project detached = cloudDisconnect(hub, project, id.empty() ? project.cloudId : id);
    printProject(detached, json, "Disconnected " + korvel::toUtf8(detached.file));
    return 0;
}

int cloudSaveCommand(Hub& hub, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 1);
    // The flow returns the project as saved, and its revision is the one printed.
    const Project saved = cloudSaveDraft(hub, hub.resolveProject(arguments.front()));
    printProject(saved, json, "Draft " + std::to_string(saved.revision));
    return 0;
}

int cloudPullCommand(Hub& hub, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    const bool installMissing = takeFlag(arguments, "--install-missing");
    expectPositionals(arguments, 1);
    // Resolved once, outside the action, so a run after an engine install works on the same
    // project.
    Project project = hub.resolveProject(arguments.front());
    return withEngineInstall(hub, json, installMissing, cloudPullAction(hub, std::move(project), json));
}

int cloudCheckoutCommand(Hub& hub, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    const bool installMissing = takeFlag(arguments, "--install-missing");
    const std::string revisionText = takeOption(arguments, "--revision");
    std::string version = takeOption(arguments, "--version");
    expectPositionals(arguments, 2);
    // 0 stands for no --revision. parseRevision refuses a typed 0, so the two cannot be confused.
    const std::uint64_t revision = revisionText.empty() ? 0 : parseRevision(revisionText);
    // The revision and the id are both checked before the action is built, so a typing mistake
    // cannot start an engine install.
    requireCloudId(arguments[0]);
    return withEngineInstall(
        hub, json, installMissing,
        cloudCheckoutAction(hub, arguments[0], korvel::fromUtf8(arguments[1]), revision, std::move(version), json));
}

int cloudUploadCommand(Hub& hub, Arguments arguments) {
    expectPositionals(arguments, 2);
    // Comes before the project is resolved, so swapped arguments are reported as a bad UUID.
    requireCloudId(arguments[0]);
    const Project project = hub.resolveProject(arguments[1]);
    return runEditor(editorCommand(hub, project.file), {"--cloud-upload", arguments[0], korvel::toUtf8(project.file)});
}

int cloudPublishCommand(Hub& hub, Arguments arguments) {
    expectPositionals(arguments, 1);
    const Project project = hub.resolveProject(arguments.front());
    korvel::LaunchCommand plan = editorCommand(hub, project.file);
    // The id comes from the project itself, so one without a valid link stops here, before the
    // editor starts.
    if (!korvel::cloud::isUuid(project.cloudId)) throw Usage("Connect the project to Cloud first");
    return runEditor(std::move(plan), {"--publish-draft", korvel::toUtf8(project.file), "--id", project.cloudId});
}

}  // namespace hub
