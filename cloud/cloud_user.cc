/*
 * Fetches the account profile, checks it and picks a name to show for it. fetchProfile sends the
 * request and hands the reply to parseCloudUser, whose optional names shownName later tries in
 * turn.
 */
#include "cloud/cloud_user.h"

#include "cloud/cloud_token.h"

namespace korvel::cloud {
std::optional<std::string> optionalString(const Json& object, std::string_view key) {
    if (!object.contains(key) || object.at(key).kind() != Json::Kind::String) {
        return std::nullopt;
    }
    return object.at(key).asString();
}

CloudUser parseCloudUser(const Json& reply) {
    const Json& user = reply.at("user");
    // The result is dropped; the call is made for its kind check, which refuses a "user" that is
    // not an object.
    user.asObject();
    CloudUser parsed;
    parsed.email = user.at("email").asString();
    parsed.id = user.getString("id", "");
    parsed.username = optionalString(user, "username");
    parsed.displayName = optionalString(user, "displayName");
    parsed.avatar = optionalString(user, "avatar");
    return parsed;
}

CloudUser fetchProfile(std::string_view token) {
    return parseCloudUser(request("GET", "/api/v1/auth/me", Json(), token));
}

std::string shownName(const CloudUser& user) {
    // A name that is present but empty is passed over like an absent one.
    for (const std::optional<std::string>* name : {&user.displayName, &user.username}) {
        if (*name && !(*name)->empty()) {
            return **name;
        }
    }
    // "ann@host" gives "ann". Without an "@", find returns npos and substr keeps the whole text.
    return user.email.substr(0, user.email.find('@'));
}

}  // namespace korvel::cloud
