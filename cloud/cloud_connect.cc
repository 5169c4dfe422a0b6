// Connecting local projects to Cloud, detaching them, getting the latest draft and saving drafts.
#include <stdexcept>

#include "cloud/cloud_flow_run.h"
#include "cloud/cloud_flows.h"
#include "cloud/cloud_id.h"
#include "cloud/endpoint.h"
#include "opening/launch_plan.h"
#include "opening/project_reservation.h"
#include "core/text.h"

namespace hub {

namespace {

void requireConnected(const Project& project) {
    // An empty id fails this test too, so a project that was never connected is refused here.
    if (!korvel::cloud::isUuid(project.cloudId)) throw std::runtime_error("Connect the project to Cloud first");
}

}  // namespace

// Links a local project in one editor run. An id selects an existing Cloud project; without one a
// new project is made, under the given name or the local project's own.
Project cloudConnect(Hub& hub, const std::filesystem::path& projectPath, const std::string& id,
                     const std::string& newName) {
    const Project project = hub.readProject(projectPath);
    if (!project.cloudId.empty()) {
        throw std::runtime_error("Project already connected. Disconnect before switching projects.");
    }
    // An id and a name together are refused, as is a malformed id. Both being empty is valid and
    // means a new project with the local name.
    if (!id.empty() && (!newName.empty() || !korvel::cloud::isUuid(id))) {
        throw std::runtime_error("Choose a new project name or an existing cloud project UUID");
    }
    const std::string origin = korvel::cloud::serverUrl();
    const ProjectReservation reservation = reserveProject(origin, id);
    // A new Cloud project has no id yet, so there is no link to look for.
    if (!id.empty()) hub.requireUnlinked(origin, id);
    const korvel::LaunchCommand plan = editorCommand(hub, project.file);
    const std::string manifest = korvel::toUtf8(project.file);
    std::vector<std::string> args =
        id.empty() ? std::vector<std::string>{"--cloud-connect-new", newName.empty() ? project.name : newName, manifest}
                   : std::vector<std::string>{"--cloud-connect", id, manifest};
    args.push_back("--origin");
    args.push_back(origin);
    return runCloudEditor(hub, plan, std::move(args), project.file);
}

Project cloudDisconnect(Hub& hub, const Project& project, const std::string& id) {
    // The UUID test also keeps an empty id from matching a project whose own Cloud id is empty.
    if (!korvel::cloud::isUuid(id) || id != project.cloudId) {
        throw std::runtime_error("Check the connected project UUID before disconnecting");
    }
    return runCloudEditor(hub, editorCommand(hub, project.file),
                          {"--cloud-disconnect", id, korvel::toUtf8(project.file)}, project.file);
}

Project cloudPull(Hub& hub, const Project& project) {
    requireConnected(project);
    const std::string origin = korvel::cloud::serverUrl();
    // Read again from disk, because the caller's copy may be older than the manifest. The fresh
    // link must still match the current server and the caller's Cloud id.
    const Project current = hub.readProject(project.file);
    if (!current.isLinkedTo(origin, project.cloudId) || current.role != "Draft") {
        throw std::runtime_error("Check the Cloud server and author working copy before updating");
    }
    // Revision 0 and an empty version select the engine of the latest draft, not the one the local
    // copy uses, since the pulled content may need a newer engine.
    const korvel::LaunchCommand plan = cloudEditorCommand(hub, origin, project.cloudId, 0, "", std::nullopt);
    return runCloudEditor(
        hub, plan, {"--cloud-pull", project.cloudId, korvel::toUtf8(current.file), "--origin", origin}, current.file);
}

Project cloudSaveDraft(Hub& hub, const Project& project) {
    requireConnected(project);
    // Saving uses the editor chosen for the local project, unlike a pull.
    const korvel::LaunchCommand plan = editorCommand(hub, project.file);
    return runCloudEditor(
        hub, plan,
        {"--save-draft", korvel::toUtf8(project.file), "--id", project.cloudId, "--origin", korvel::cloud::serverUrl()},
        project.file);
}

}  // namespace hub
