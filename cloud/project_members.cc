/*
 * Requests the member list of a project and turns the JSON reply into ProjectMember values, in the
 * order of the reply. Parsing is separate from fetching, so it works on any reply already at hand.
 */
#include "cloud/project_members.h"

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "cloud/cloud_user.h"

namespace korvel::cloud {

std::vector<ProjectMember> parseProjectMembers(const Json& reply) {
    std::vector<ProjectMember> members;
    // The list is built locally, so an entry that throws leaves the caller with no partial result.
    for (const Json& entry : reply.at("members").asArray()) {
        ProjectMember member;
        member.id = entry.at("id").asString();
        member.role = entry.at("role").asString();
        member.username = optionalString(entry, "username");
        member.displayName = optionalString(entry, "displayName");
        members.push_back(std::move(member));
    }
    return members;
}

std::vector<ProjectMember> fetchMembers(std::string_view projectId, std::string_view token) {
    return parseProjectMembers(request("GET", projectPath(projectId, "members"), Json(), token));
}

}  // namespace korvel::cloud
