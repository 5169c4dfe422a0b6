// The members of a Korvel Cloud project and their roles.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace korvel::cloud {

struct ProjectMember {
    std::string id;
    std::string role;
    std::optional<std::string> username;
    std::optional<std::string> displayName;
};

// Checks the reply of the member list: "members" must be an array whose entries have a
// string "id" and a string "role"; the names are kept only when they are strings.
std::vector<ProjectMember> parseProjectMembers(const Json& reply);

// The members of the project; the id must be a Cloud id before anything is sent.
std::vector<ProjectMember> fetchMembers(std::string_view projectId, std::string_view token);

}  // namespace korvel::cloud
