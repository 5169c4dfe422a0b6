/*
 * Lists and creates projects of the signed-in account through the Cloud API. Both functions get
 * the token first, send one request with it and pass what comes back through parseCloudProject, so
 * callers receive checked records and not raw reply members.
 */
#include "cloud/cloud_projects.h"

#include "cloud/cloud_token.h"
#include "cloud/secret_text.h"
#include "cloud/signed_in.h"

namespace hub {

korvel::Json listCloudProjects(std::string_view origin) {
    const korvel::cloud::SecretText token = korvel::cloud::signedInToken(origin);
    const korvel::Json reply = korvel::cloud::request("GET", "/api/v1/projects", korvel::Json(), token.view());
    korvel::Json::Array projects;
    // A bad element throws out of the loop, so the caller gets the whole list or none of it.
    for (const korvel::Json& element : reply.at("projects").asArray()) {
        projects.push_back(parseCloudProject(element));
    }
    return projects;
}

// The POST reply is itself the project object, unlike the list reply, which wraps its elements in
// "projects".
korvel::Json createCloudProject(std::string_view name, std::string_view origin) {
    const korvel::cloud::SecretText token = korvel::cloud::signedInToken(origin);
    return parseCloudProject(
        korvel::cloud::request("POST", "/api/v1/projects", korvel::Json::Object{{"name", name}}, token.view()));
}

}  // namespace hub
