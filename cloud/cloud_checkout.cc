// Checking Cloud projects out into new working copies.
#include <stdexcept>

#include "cloud/cloud_flow_run.h"
#include "cloud/cloud_flows.h"
#include "cloud/cloud_id.h"
#include "opening/editor_command.h"
#include "cloud/endpoint.h"
#include "opening/project_reservation.h"
#include "core/normalize_path.h"
#include "core/text.h"
#include "core/version.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

// The largest signed 32-bit value, which also keeps the later cast to a signed 64-bit integer from
// changing the number.
constexpr std::uint64_t kRevisionLimit = 2147483647;

// An earlier revision is for authors only and must precede the latest draft.
void requireEarlierRevision(const std::string& origin, const std::string& id, std::uint64_t revision) {
    const korvel::Json record = findCloudProject(origin, id);
    const std::string role = record.getString("role", "");
    // A record without a revision counts as 0, so no earlier revision can be chosen. With a latest
    // draft of 7, revision 6 passes and 7 is refused.
    const std::int64_t latest = record.getInt("revision", 0);
    if ((role != "owner" && role != "editor") || static_cast<std::int64_t>(revision) >= latest) {
        throw std::runtime_error("Choose an earlier draft revision.");
    }
}

}  // namespace

Project runCloudEditor(Hub& hub, korvel::LaunchCommand plan, std::vector<std::string> args, const fs::path& manifest) {
    plan.args = std::move(args);
    // Runs before the project is tracked, so an exception here leaves the hub's list without the
    // new entry.
    runEditorCommand(plan, false);
    return hub.track(manifest, false);
}

void Hub::requireUnlinked(const std::string& origin, const std::string& id) {
    // Reloaded first, so that the search does not rely on a list read earlier.
    reload();
    for (const Project& project : projects()) {
        if (project.isLinkedTo(origin, id)) {
            throw std::runtime_error("This Cloud project is already linked. Open " + korvel::toUtf8(project.file));
        }
    }
}

Project cloudCheckout(Hub& hub, const korvel::LaunchCommand& plan, const std::string& origin, const std::string& id,
                      const fs::path& folder, std::uint64_t revision) {
    // Made absolute so that the path given to the editor does not depend on its working directory.
    const fs::path target = normalizePath(fs::absolute(folder));
    std::vector<std::string> args{"--cloud-checkout", id, korvel::toUtf8(target)};
    if (revision != 0) {
        args.push_back("--revision");
        args.push_back(std::to_string(revision));
    }
    args.push_back("--origin");
    args.push_back(origin);
    const fs::path manifest = target / kManifestName;
    if (revision == 0) return runCloudEditor(hub, plan, std::move(args), manifest);
    // The plan is copied because an earlier revision takes two editor runs with different
    // arguments: the checkout here and the disconnect below. The project is tracked only after the
    // second.
    korvel::LaunchCommand checkout = plan;
    checkout.args = std::move(args);
    runEditorCommand(checkout, false);
    // A copy of an earlier revision must not push over the latest draft.
    return runCloudEditor(hub, plan, {"--cloud-disconnect", id, korvel::toUtf8(manifest)}, manifest);
}

Project Hub::checkoutCloudProject(const std::string& id, const fs::path& folder, std::uint64_t revision,
                                  const std::string& version) {
    if (!korvel::cloud::isUuid(id)) throw std::runtime_error("Expected a cloud project UUID");
    if (!version.empty() && !isValidVersion(version)) throw std::runtime_error("Expected an exact Korvel version");
    if (revision > kRevisionLimit) throw std::runtime_error("Invalid revision");
    const std::string origin = korvel::cloud::serverUrl();
    // Held until this method returns, so it covers the link check as well as the editor runs.
    const ProjectReservation reservation = reserveProject(origin, id);
    // Only the latest draft needs the project to be unlinked. An earlier revision ends up
    // disconnected, so it may stand beside a linked working copy.
    if (revision == 0) {
        requireUnlinked(origin, id);
    } else {
        requireEarlierRevision(origin, id, revision);
    }
    // Resolved before the checkout, so a missing engine is reported before the editor runs at all.
    const korvel::LaunchCommand plan = cloudEditorCommand(*this, origin, id, revision, version, std::nullopt);
    return cloudCheckout(*this, plan, origin, id, folder, revision);
}

}  // namespace hub
