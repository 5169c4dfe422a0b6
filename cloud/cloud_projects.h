// The Cloud projects of the signed-in account: the list, new projects, and the record the
// client keeps of each.
#pragma once

#include <string_view>

#include "core/json.h"

namespace hub {

// The checked copy of one project reply: "id", "name", "role", "revision", "published" and,
// when it is whole, "cover" with "bytes" and "sha256". Throws for a bad id, a missing name or
// a member of the wrong kind.
korvel::Json parseCloudProject(const korvel::Json& element);

// The projects of the account on the server (empty `origin`: the current one), in the
// server's order. Throws "Sign in to Korvel Cloud first" when signed out.
korvel::Json listCloudProjects(std::string_view origin);

// Creates a project of that name (the server judges the name) and returns its record.
korvel::Json createCloudProject(std::string_view name, std::string_view origin);

}  // namespace hub
