/*
 * Makes projects by running an engine's editor as a separate program and then recording the result
 * in the hub. Both createProject and createProjectFrom settle the runtime first and hand over to
 * createProjectWithEditor. The pin and the history entry come last, once the manifest is seen on
 * disk, so a run that left none is not recorded.
 */
#include "opening/project_create.h"

#include <stdexcept>

#include "opening/editor_command.h"
#include "core/normalize_path.h"
#include "core/text.h"
#include "platform/names.h"

namespace hub {

namespace fs = std::filesystem;

Project Hub::createProject(const fs::path& folder, std::string_view version) {
    return createProjectWithEditor(*this, resolveRuntime(std::string(version)), folder, {}, false);
}

Project createProjectFrom(Hub& hub, const fs::path& templatePath, const fs::path& folder, bool zUp,
                          std::string version) {
    const Project source = hub.readProject(templatePath);
    // With no version given, a template pinned to 5.1 yields 5.1; with zUp the empty string goes
    // on to resolveRuntime instead.
    if (version.empty() && !zUp) version = source.version;
    return createProjectWithEditor(hub, hub.resolveRuntime(version), folder, source.file, zUp);
}

Project createProjectWithEditor(Hub& hub, const Runtime& runtime, const fs::path& folder,
                                const fs::path& templateManifest, bool zUp) {
    if (folder.empty()) throw std::runtime_error("Choose a project directory");
    // A relative folder is resolved against this program's working folder before another program
    // gets it.
    const fs::path target = normalizePath(fs::absolute(folder));
    korvel::LaunchCommand plan{runtime.bin / std::string(korvel::names::fileName(korvel::names::Program::Editor)),
                               runtime.bin,
                               {"--init-project", korvel::toUtf8(target)}};
    if (!templateManifest.empty()) {
        plan.args.push_back("--from");
        plan.args.push_back(korvel::toUtf8(templateManifest));
    }
    if (zUp) plan.args.push_back("--z-up");
    runEditorCommand(plan, false);
    const fs::path manifest = target / "Game.korvelproj";
    if (!fs::is_regular_file(fs::status(manifest)))
        throw std::runtime_error("The editor did not create Game.korvelproj");
    hub.pin(manifest, runtime.version, std::nullopt);
    return hub.track(manifest, false);
}

}  // namespace hub
