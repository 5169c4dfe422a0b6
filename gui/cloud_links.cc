/*
 * Decides which Cloud record of the profile belongs to which local project, and which rights and
 * states follow from that. linkedCloudProject holds the matching rule and the other lookups build
 * on it. Pointers they return lead into the profile passed in.
 */
#include <set>

#include "gui/view.h"

namespace hub {

bool canEditCloud(const CloudProject& cloud) { return cloud.role == "owner" || cloud.role == "editor"; }

const CloudProject* linkedCloudProject(const Profile& profile, const Project& project) {
    if (project.cloudId.empty() || project.endpoint != profile.server) return nullptr;
    const auto entry = profile.projects.find(project.cloudId);
    if (entry == profile.projects.end()) return nullptr;
    if (!project.exists) return &entry->second;
    const CloudProject& cloud = entry->second;
    if (cloud.role == "viewer") {
        // A viewer's copy is linked only while it is the published revision and that is also the
        // latest: a copy at r4 matches published 4 and revision 4, but not once the record is at
        // 5.
        const bool atPublished = project.role == "Published" && project.revision == cloud.published &&
                                 project.revision == cloud.revision;
        return atPublished ? &cloud : nullptr;
    }
    if (canEditCloud(cloud)) return project.role == "Draft" ? &cloud : nullptr;
    return nullptr;
}

const CloudProject* currentCloudProject(const Profile& profile, const Project& project) {
    const CloudProject* cloud = linkedCloudProject(profile, project);
    // A record behind the local copy, such as r3 against a copy at r5, is treated as outdated and
    // hidden.
    return cloud != nullptr && cloud->revision < project.revision ? nullptr : cloud;
}

bool isCloudProjectUnavailable(const Profile& profile, const Project& project) {
    // Asks linkedCloudProject and not currentCloudProject, so a record that is merely behind the
    // copy does not make the project unavailable.
    return project.exists && !project.cloudId.empty() && !profile.server.empty() &&
           profile.server == project.endpoint && linkedCloudProject(profile, project) == nullptr;
}

void relinkProjects(const Profile& profile, std::vector<Project>& projects) {
    // Entries without a file are the Cloud-only ones added below by an earlier call. Dropping them
    // first lets this run repeatedly without duplicates.
    std::erase_if(projects, [](const Project& project) { return project.file.empty(); });
    std::set<std::string> linked;
    for (const Project& project : projects) {
        if (project.exists && linkedCloudProject(profile, project) != nullptr) linked.insert(project.cloudId);
    }
    for (const auto& [id, cloud] : profile.projects) {
        // A local copy that exists but fails the linking rule does not hide the record, which then
        // gets an entry of its own.
        if (linked.contains(id)) continue;
        Project entry;
        entry.name = cloud.name;
        entry.endpoint = profile.server;
        entry.cloudId = id;
        entry.revision = cloud.revision;
        entry.role = cloud.role;
        projects.push_back(std::move(entry));
    }
}

bool View::newerDraftRevision(const Project& project) const {
    if (!project.exists || project.role != "Draft" || refreshFailed) return false;
    const CloudProject* cloud = currentCloudProject(profile, project);
    return cloud != nullptr && project.revision < cloud->revision;
}

}  // namespace hub
