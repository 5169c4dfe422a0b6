/*
 * Opens a Cloud project from a link, either by reusing a local copy the user confirms or by
 * checking out the latest draft into a chosen folder. The project stays reserved throughout.
 * Because prompts can stay open for long, the state read before a prompt is tested again after it,
 * and a difference ends the operation with an exception.
 */
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "cloud/cloud_flows.h"
#include "cloud/cloud_link.h"
#include "cloud/endpoint.h"
#include "cloud/project_links.h"
#include "opening/project_reservation.h"

namespace hub {

namespace {

// Another program may switch the server while the user decides.
void requireSameServer(const std::string& origin) {
    if (korvel::cloud::serverUrl() != origin) throw std::runtime_error("Cloud server changed. Open the link again.");
}

// The user trusts the existing copy, which must not have changed while the prompt was open.
std::optional<Project> reuseCopy(Hub& hub, const Project& copy, const std::string& origin, const std::string& id,
                                 const korvel::Json& record) {
    if (!confirmWorkingCopy(copy, record.getInt("revision", 0))) return std::nullopt;
    // Read after the prompt and compared with the copy the user was shown; a changed link,
    // revision or role refuses it.
    Project current = hub.readProject(copy.file);
    if (!current.isLinkedTo(origin, id) || current.revision != copy.revision || current.role != copy.role) {
        throw std::runtime_error("The Cloud working copy changed. Open the link again.");
    }
    return current;
}

// A new working copy of the latest draft in a folder the user names.
std::optional<Project> downloadCopy(Hub& hub, const std::string& origin, const std::string& id,
                                    const korvel::Json& record, const std::string& version,
                                    const std::optional<ExpectedDraft>& expected) {
    korvel::LaunchCommand plan;
    // The engine is resolved before the folder prompt, so the user is not asked for a folder when
    // the engine is missing.
    try {
        plan = cloudEditorCommand(hub, origin, id, 0, version, expected);
    } catch (MissingVersion& missing) {
        // Caught by reference, so the bare throw passes on the same exception with the project
        // name added.
        missing.projectName = record.getString("name", "");
        throw;
    }
    const std::filesystem::path folder = chooseCloudFolder(origin, record);
    if (folder.empty()) return std::nullopt;
    requireSameServer(origin);
    // A copy may have been linked while the folder prompt was open.
    hub.requireUnlinked(origin, id);
    Project project = cloudCheckout(hub, plan, origin, id, folder, 0);
    if (!expected) return project;
    // The checkout must be the very draft that was expected, still on its original engine, before
    // its pin is changed.
    if (!project.isLinkedTo(origin, id) || project.role != "Draft" || project.revision != expected->revision ||
        project.version != expected->engine) {
        throw std::runtime_error("The Cloud draft changed. The downloaded copy kept its original engine.");
    }
    // Passes the expected engine as the version pinned so far, next to the new one.
    hub.pin(project.file, version, expected->engine);
    // Read again so that the returned project shows the new pin.
    return hub.readProject(project.file);
}

}  // namespace

std::optional<Project> openCloudLink(Hub& hub, const std::string& id, const std::string& version,
                                     const std::optional<ExpectedDraft>& expected) {
    const std::string origin = korvel::cloud::serverUrl();
    const ProjectReservation reservation = reserveProject(origin, id);
    const korvel::Json record = findCloudProject(origin, id);
    hub.reload();
    requireSameServer(origin);
    const std::optional<Project> copy = checkLocalCopy(hub.projects(), origin, record);
    if (!copy) return downloadCopy(hub, origin, id, record, version, expected);
    // An expected draft applies only to a fresh download; the engine of an existing copy is not
    // changed from a link.
    if (expected) throw std::runtime_error("A working copy already exists. Choose its engine in Projects.");
    return reuseCopy(hub, *copy, origin, id, record);
}

}  // namespace hub
