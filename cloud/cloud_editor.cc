// The account's Cloud project records and the engine a Cloud draft needs.
#include <stdexcept>

#include "cloud/cloud_flows.h"
#include "cloud/cloud_manifest.h"
#include "cloud/cloud_projects.h"
#include "cloud/cloud_token.h"
#include "opening/launch_plan.h"
#include "core/version.h"

namespace hub {

korvel::Json findCloudProject(const std::string& origin, const std::string& id) {
    const korvel::Json projects = listCloudProjects(origin);
    for (const korvel::Json& record : projects.asArray()) {
        if (record.getString("id", "") == id) return record;
    }
    throw std::runtime_error("Cloud project not found for this account");
}

namespace {

korvel::cloud::CloudManifest readCloudManifest(const std::string& origin, const std::string& id,
                                               std::uint64_t revision) {
    const std::string token = korvel::cloud::currentToken(origin);
    if (token.empty()) throw std::runtime_error("Sign in to Korvel Cloud first");
    return korvel::cloud::fetchManifest(id, static_cast<std::int64_t>(revision), token);
}

// Only a reply that says the account does not merely view the draft is an author's.
bool isAuthors(const korvel::cloud::CloudManifest& draft) { return draft.viewer == false; }

void checkExpectedDraft(const korvel::cloud::CloudManifest& draft, const ExpectedDraft& expected,
                        const std::string& version) {
    if (!isAuthors(draft) || expected.revision != draft.revision || expected.engine != draft.engine ||
        !versionLess(draft.engine, version)) {
        throw std::runtime_error("The Cloud draft changed. Open the project again.");
    }
}

}  // namespace

korvel::LaunchCommand cloudEditorCommand(Hub& hub, const std::string& origin, const std::string& id,
                                         std::uint64_t revision, const std::string& version,
                                         const std::optional<ExpectedDraft>& expected) {
    const korvel::cloud::CloudManifest draft = readCloudManifest(origin, id, revision);
    if (expected) checkExpectedDraft(draft, *expected, version);
    const std::string& chosen = version.empty() ? draft.engine : version;
    try {
        return runtimeToolCommand(hub.resolveRuntime(chosen), Project{}, "editor", false);
    } catch (MissingVersion& missing) {
        // Names the draft so that a front end may open it later with a newer engine.
        if (isAuthors(draft) && revision == 0 && version.empty() && !draft.engine.empty()) {
            missing.draft = ExpectedDraft{draft.engine, draft.revision};
        }
        throw;
    }
}

}  // namespace hub
