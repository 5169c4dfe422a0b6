/*
 * Sends requests under the stored session and reduces the replies to the few fields meant for
 * output. The profile and the member list share one user view and add their own field to it, so
 * extra fields in a server reply are not passed on.
 */
#include "cloud/account_views.h"

#include <stdexcept>
#include <string>

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "cloud/secret_text.h"
#include "cloud/signed_in.h"

namespace hub {

korvel::Json signedInRequest(std::string_view method, std::string_view path, const korvel::Json& body,
                             std::string_view origin) {
    // Must outlive the request, which only gets a view of the token.
    const korvel::cloud::SecretText token = korvel::cloud::signedInToken(origin);
    return korvel::cloud::request(method, path, body, token.view());
}

korvel::Json cloudUserJson(const korvel::Json& user) {
    korvel::Json view = korvel::Json::Object{{"id", user.at("id").asString()}};
    for (const char* name : {"username", "displayName"}) {
        const bool isText = user.contains(name) && user.at(name).kind() == korvel::Json::Kind::String;
        // A missing or non-text name becomes null, so both keys are present in the result.
        view.member(name) = isText ? user.at(name) : korvel::Json();
    }
    return view;
}

korvel::Json cloudWhoami() {
    const korvel::Json reply = signedInRequest("GET", "/api/v1/auth/me", korvel::Json(), "");
    const korvel::Json& user = reply.at("user");
    korvel::Json profile = cloudUserJson(user);
    profile.member("email") = user.at("email").asString();
    return profile;
}

korvel::Json cloudMembers(std::string_view projectId) {
    // Checked before the id is joined into the path, where a slash or question mark would change
    // the request.
    if (!korvel::cloud::isUuid(projectId)) throw std::invalid_argument("Expected a cloud project UUID");
    const korvel::Json reply =
        signedInRequest("GET", "/api/v1/projects/" + std::string(projectId) + "/members", korvel::Json(), "");
    korvel::Json::Array members;
    for (const korvel::Json& element : reply.at("members").asArray()) {
        korvel::Json entry = cloudUserJson(element);
        // The role is mandatory: one member without it fails the whole list.
        entry.member("role") = element.at("role").asString();
        members.push_back(std::move(entry));
    }
    return members;
}

}  // namespace hub
