// Opening a local project in its engine's editor and recording the opening.
#include "opening/launch_plan.h"
#include "core/launch.h"

namespace hub {

std::uint32_t Hub::openProject(const Project& project, std::string version, bool wait, bool offline) {
    if (version.empty()) version = project.version;
    const korvel::LaunchCommand plan = runtimeToolCommand(resolveRuntime(version), project, "editor", offline);
    const int code = korvel::runAndWait(plan, wait, false);
    if (code == 0 && !project.file.empty()) track(project.file, true);
    return static_cast<std::uint32_t>(code);
}

}  // namespace hub
