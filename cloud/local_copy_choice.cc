/*
 * Validates the Cloud record, then scans the local projects once and keeps the best copy that fits
 * the role. Two flags remember how far the linked copies got, so the end can tell the cases apart:
 * nothing linked gives nullopt, while linked but unusable copies throw with their reason.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "cloud/cloud_id.h"
#include "cloud/project_links.h"

namespace hub {

std::optional<Project> checkLocalCopy(const std::vector<Project>& projects, const std::string& origin,
                                      const korvel::Json& record) {
    const std::string id = record.getString("id", "");
    const std::string role = record.getString("role", "");
    const std::int64_t latest = record.getInt("revision", 0);
    const bool viewer = role == "viewer";
    if (!korvel::cloud::isUuid(id) || (!viewer && role != "owner" && role != "editor")) {
        throw std::runtime_error("Invalid Cloud project or access role");
    }
    // A missing revision reads as 0 and fails here. A viewer also needs the latest revision to be
    // the published one.
    if (latest < 1 || (viewer && latest != record.getInt("published", 0))) {
        throw std::runtime_error("No project revision is available for this account");
    }
    const std::string kind = viewer ? "Published" : "Draft";
    bool linkedSeen = false;
    bool rightKindSeen = false;
    const Project* kept = nullptr;
    for (const Project& project : projects) {
        if (!project.isLinkedTo(origin, id)) continue;
        linkedSeen = true;
        if (project.role != kind) continue;
        rightKindSeen = true;
        // With latest 7, drafts at 5 and 9 leave only 5 as a candidate; a viewer's copy must be at
        // exactly 7.
        if (project.revision > latest || (viewer && project.revision != latest)) continue;
        // A folder the user chose beats the hub's own place; then the higher revision; then the
        // earlier entry.
        if (kept == nullptr || (kept->workingCopy && !project.workingCopy) ||
            (kept->workingCopy == project.workingCopy && project.revision > kept->revision)) {
            kept = &project;
        }
    }
    if (kept != nullptr) return *kept;
    // Reached only when each copy of the right kind failed the revision test above.
    if (rightKindSeen) {
        throw std::runtime_error(viewer ? "The local publication is out of date. Reconnect it in Korvel Hub."
                                        : "The local draft is newer than Cloud. Review it in Korvel Hub.");
    }
    if (linkedSeen) {
        throw std::runtime_error(
            "Your Cloud role has changed. Check the linked project and reconnect it in Korvel Hub.");
    }
    return std::nullopt;
}

}  // namespace hub
