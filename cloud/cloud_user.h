// The signed-in account as the Korvel Cloud profile reply describes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace korvel::cloud {

struct CloudUser {
    std::string id;  // empty when the reply names none
    std::string email;
    std::optional<std::string> username;
    std::optional<std::string> displayName;
    std::optional<std::string> avatar;  // Base64 text for decodeAvatar
};

// Checks the reply of "/api/v1/auth/me": "user" must be an object with a string "email";
// optional members of another kind count as absent.
CloudUser parseCloudUser(const Json& reply);

// The member's string value, or nothing when it is absent or of another kind.
std::optional<std::string> optionalString(const Json& object, std::string_view key);

// The profile of the account the token belongs to.
CloudUser fetchProfile(std::string_view token);

// The name the hub shows: the display name, else the user name, else the e-mail address
// up to its first "@".
std::string shownName(const CloudUser& user);

}  // namespace korvel::cloud
