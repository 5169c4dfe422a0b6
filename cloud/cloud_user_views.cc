/*
 * Builds the reduced user objects by copying chosen members out of a reply, not by deleting
 * unwanted ones, so a member the server adds later is not passed on. cloudWhoami and cloudMembers
 * both start from cloudUserJson and then add the one member in which they differ, the e-mail
 * address or the role.
 */
#include "cloud/cloud_user_views.h"

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "cloud/signed_in.h"

namespace korvel::cloud {

namespace {

// A name of another kind becomes null instead of an error, so one odd name does not fail a whole
// member list.
Json nameOrNull(const Json& user, std::string_view key) {
    if (user.contains(key) && user.at(key).kind() == Json::Kind::String) return user.at(key);
    return Json();
}

}  // namespace

Json cloudUserJson(const Json& user) {
    return Json{{"id", user.at("id").asString()},
                {"username", nameOrNull(user, "username")},
                {"displayName", nameOrNull(user, "displayName")}};
}

Json cloudWhoami() {
    const SecretText token = signedInToken("");
    const Json reply = request("GET", "/api/v1/auth/me", Json(), token.view());
    const Json& user = reply.at("user");
    Json profile = cloudUserJson(user);
    profile.member("email") = user.at("email").asString();
    return profile;
}

Json cloudMembers(std::string_view id) {
    // Checked before the token is asked for, so a bad id never reaches the keyring or the server.
    const std::string path = projectPath(id, "members");
    const SecretText token = signedInToken("");
    const Json reply = request("GET", path, Json(), token.view());
    // Starts as an empty array, so a project without members gives an empty list and not null.
    Json members = Json::Array{};
    for (const Json& element : reply.at("members").asArray()) {
        Json entry = cloudUserJson(element);
        entry.member("role") = element.at("role").asString();
        members.push(std::move(entry));
    }
    return members;
}

}  // namespace korvel::cloud
