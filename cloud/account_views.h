// The signed-in account's requests and the public JSON forms of its profile and of a Cloud
// project's members, as korvel prints them and the MCP server answers with them.
#pragma once

#include <string_view>

#include "core/json.h"

namespace hub {

// The request with the session token of the server `origin` (empty: the current one); throws
// "Sign in to Korvel Cloud first" when signed out.
korvel::Json signedInRequest(std::string_view method, std::string_view path, const korvel::Json& body,
                             std::string_view origin);

// {"displayName", "id", "username"}: the id must be a string, a name that is not one is null.
korvel::Json cloudUserJson(const korvel::Json& user);

// The signed-in account's public user with its "email".
korvel::Json cloudWhoami();

// The members of the Cloud project, each a public user with its "role"; the id must be a
// Cloud id before anything is sent.
korvel::Json cloudMembers(std::string_view projectId);

}  // namespace hub
