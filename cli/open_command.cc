/*
 * Opens a local project or a project link, or prints the launch plan of a local project. The
 * options are taken out first, and the one argument that remains decides between the two ways. A
 * link is turned into a project held in a slot outside the repeatable action, so a second run can
 * use what the first one found.
 */
#include "cli/open_command.h"

#include "cli/install_offer.h"
#include "cli/json_views.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "cloud/project_links.h"
#include "core/project_link.h"

namespace hub {

namespace {

int openLink(Hub& hub, const std::string& link, const std::string& version, bool wait, bool offline) {
    std::optional<Project> slot;
    // The lambda holds references to the slot and the parameters, which is sound because it runs
    // only before openLink returns.
    const auto action = [&] { return openLinkAction(hub, link, version, wait, offline, slot); };
    // Only a Cloud download can find its draft's engine missing and offer to install it.
    if (link.starts_with(kCloudLinkPrefix)) return withEngineInstall(hub, false, false, action);
    return action();
}

}  // namespace

int openLinkAction(Hub& hub, const std::string& link, const std::string& version, bool wait, bool offline,
                   std::optional<Project>& slot) {
    // If openProject throws for a missing engine, the slot is already filled and the next run
    // skips this step. If openProjectLink itself throws, the slot stays empty and the link is
    // followed again.
    if (!slot) slot = openProjectLink(hub, link, version, std::nullopt);
    if (!slot) return 2;
    return static_cast<int>(hub.openProject(*slot, version, wait, offline));
}

int openCommand(Hub& hub, Arguments arguments) {
    const std::string version = takeOption(arguments, "--version");
    const bool wait = takeFlag(arguments, "--wait");
    const bool offline = takeFlag(arguments, "--offline");
    const bool dryRun = takeFlag(arguments, "--dry-run");
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 1);
    if (json && !dryRun) throw Usage("Use open --json with --dry-run");
    const std::string& target = arguments.front();
    if (isProjectLink(target)) {
        // Both refusals come before the link is followed, because following it can already bring a
        // project onto this machine.
        if (offline) throw Usage("Use a local project for offline mode");
        if (dryRun) throw Usage("A dry run requires a local project");
        return openLink(hub, target, version, wait, offline);
    }
    const Project project = hub.resolveProject(target);
    if (!dryRun) return static_cast<int>(hub.openProject(project, version, wait, offline));
    // A plan only: nothing starts and the history stays as it is.
    const korvel::LaunchCommand plan = hub.toolCommand(project, "editor", version, offline);
    if (json) {
        printJson(launchPlanJson(plan));
    } else {
        printLine(korvel::describeCommand(plan, true));
    }
    return 0;
}

}  // namespace hub
