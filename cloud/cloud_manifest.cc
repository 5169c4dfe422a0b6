/*
 * Fetches a project's manifest and checks its revision and engine before handing them on.
 */
#include "cloud/cloud_manifest.h"

#include <stdexcept>

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "core/version.h"

namespace korvel::cloud {

CloudManifest parseCloudManifest(const Json& reply, std::int64_t requestedRevision) {
    CloudManifest manifest;
    manifest.revision = reply.getInt("revision", 0);
    // A missing revision reads as 0 and is refused. A request for 5 answered with 6 also fails,
    // while a request for 0 accepts any revision from 1 up.
    if (manifest.revision < 1 || (requestedRevision != 0 && manifest.revision != requestedRevision)) {
        throw std::runtime_error("The requested Cloud revision is unavailable");
    }
    // An absent or null engine is allowed and leaves the field as it was constructed.
    if (reply.contains("engine") && !reply.at("engine").isNull()) {
        manifest.engine = reply.at("engine").asString();
        if (!hub::isValidVersion(manifest.engine)) {
            throw std::runtime_error("Invalid engine version in the Cloud manifest");
        }
    }
    if (reply.contains("viewer")) {
        manifest.viewer = reply.at("viewer").asBool();
    }
    return manifest;
}

CloudManifest fetchManifest(std::string_view projectId, std::int64_t revision, std::string_view token) {
    std::string path = projectPath(projectId, "manifest");
    // Revision 0 sends no query, which asks for the latest draft.
    if (revision != 0) {
        path += "?revision=" + std::to_string(revision);
    }
    return parseCloudManifest(request("GET", path, Json(), token), revision);
}

}  // namespace korvel::cloud
