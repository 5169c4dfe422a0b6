#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cloud/cloud_link.h"
#include "opening/editor_command.h"
#include "opening/launch_plan.h"
#include "cloud/project_links.h"
#include "core/text.h"
#include "core/version.h"

namespace hub {

namespace {

// Removes the link result file when the flow ends, however it ends; a failed removal is ignored.
class ResultFileRemoval {
public:
    explicit ResultFileRemoval(std::filesystem::path path) : path_(std::move(path)) {}
    ~ResultFileRemoval() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ResultFileRemoval(const ResultFileRemoval&) = delete;
    ResultFileRemoval& operator=(const ResultFileRemoval&) = delete;

private:
    std::filesystem::path path_;
};

// The editor of the default engine resolves the link and writes the project's path into a
// result file the hub names.
std::optional<Project> openGitLink(Hub& hub, std::string_view link) {
    korvel::LaunchCommand plan = runtimeToolCommand(hub.resolveRuntime(""), Project{}, "editor", false);
    std::filesystem::create_directories(hub.home());
    const std::filesystem::path resultFile = hub.home() / linkResultName();
    const ResultFileRemoval removal(resultFile);
    plan.args = {"--resolve-project-link", std::string(link), "--result", korvel::toUtf8(resultFile)};
    if (!runEditorCommand(plan, true)) return std::nullopt;
    return hub.track(readResolvedProject(resultFile), false);
}

}  // namespace

std::optional<Project> openProjectLink(Hub& hub, std::string_view link, const std::string& version,
                                       const std::optional<ExpectedDraft>& expected) {
    checkProjectLink(link);
    if (!version.empty() && !isValidVersion(version)) throw std::runtime_error("Expected an exact Korvel version");
    if (link.starts_with(kCloudLinkPrefix)) {
        return openCloudLink(hub, std::string(link.substr(kCloudLinkPrefix.size())), version, expected);
    }
    return openGitLink(hub, link);
}

}  // namespace hub
