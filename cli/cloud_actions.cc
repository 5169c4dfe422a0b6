/*
 * Builds the pull and checkout flows as functions that own their inputs, so that they can be run
 * again. The hub is held by reference and must outlive them.
 */
#include "cli/cloud_actions.h"

#include <utility>

#include "cli/json_views.h"
#include "cli/output.h"
#include "cloud/cloud_flows.h"
#include "core/text.h"

namespace hub {

void printProject(const Project& project, bool json, const std::string& text) {
    if (json) {
        printJson(projectJson(project));
    } else {
        printLine(text);
    }
}

std::function<int()> cloudCheckoutAction(Hub& hub, std::string id, std::filesystem::path folder, std::uint64_t revision,
                                         std::string version, bool json) {
    // The lambda is not mutable, so its captures are const and a first run cannot use them up; a
    // second sees the same id, folder and version.
    return [&hub, id = std::move(id), folder = std::move(folder), revision, version = std::move(version), json] {
        const Project project = hub.checkoutCloudProject(id, folder, revision, version);
        printProject(project, json, "Checked out " + korvel::toUtf8(project.file));
        return 0;
    };
}

std::function<int()> cloudPullAction(Hub& hub, Project project, bool json) {
    // A rerun starts from the project as captured, not from a partial result.
    return [&hub, project = std::move(project), json] {
        const Project pulled = cloudPull(hub, project);
        printProject(pulled, json, "Draft " + std::to_string(pulled.revision));
        return 0;
    };
}

}  // namespace hub
