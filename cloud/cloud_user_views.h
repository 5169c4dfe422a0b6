// The public views of Korvel Cloud users that leave the hub: the signed-in profile and the
// members of a project, without avatars and, for members, without e-mail addresses.
#pragma once

#include "core/json.h"

namespace korvel::cloud {

// {"id", "username", "displayName"}: the id is required and a string; a name that is absent or
// of another kind is null.
Json cloudUserJson(const Json& user);

// The signed-in account of the current server as a public user plus its "email".
Json cloudWhoami();

// The members of the Cloud project as public users plus "role", in the server's order; the id
// must be a Cloud id before anything is sent.
Json cloudMembers(std::string_view id);

}  // namespace korvel::cloud
