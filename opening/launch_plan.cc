/*
 * Builds the command line for an engine's editor, player or lsp program without running it.
 * Hub::toolCommand settles the engine version and leaves the rest to runtimeToolCommand, which
 * also checks the project file.
 */
#include "opening/launch_plan.h"

#include <stdexcept>
#include <string>

#include "core/text.h"
#include "platform/names.h"

namespace hub {

namespace fs = std::filesystem;
using korvel::names::Program;

namespace {

Program programOfKind(std::string_view kind) {
    if (kind == "editor") return Program::Editor;
    if (kind == "player") return Program::Player;
    if (kind == "lsp") return Program::Lsp;
    throw std::invalid_argument("Expected editor, player or lsp");
}

}  // namespace

korvel::LaunchCommand runtimeToolCommand(const Runtime& runtime, const Project& project, std::string_view kind,
                                         bool offline) {
    const Program program = programOfKind(kind);
    korvel::LaunchCommand plan{runtime.bin / std::string(korvel::names::fileName(program)), runtime.bin, {}};
    if (!project.file.empty()) {
        // The status query follows links; errors other than absence name "status".
        if (!project.exists || !project.file.is_absolute() || !fs::is_regular_file(fs::status(project.file))) {
            throw std::runtime_error("The project file is unavailable");
        }
        // The lsp program gets no project argument, though its project file is checked all the
        // same.
        if (program != Program::Lsp) plan.args = {"--project", korvel::toUtf8(project.file)};
    }
    // For the player and lsp the offline flag is dropped without an error.
    if (offline && program == Program::Editor) plan.args.push_back("--offline");
    return plan;
}

korvel::LaunchCommand Hub::toolCommand(const Project& project, std::string_view kind, std::string version,
                                       bool offline) const {
    // A version given by the caller wins over the project's own.
    if (version.empty()) version = project.version;
    return runtimeToolCommand(resolveRuntime(version), project, kind, offline);
}

korvel::LaunchCommand editorCommand(Hub& hub, const fs::path& projectPath) {
    korvel::LaunchCommand plan = hub.toolCommand(hub.readProject(projectPath), "editor", "", false);
    // The project file has been checked on the way here; only the arguments go, leaving the
    // program and its working folder.
    plan.args.clear();
    return plan;
}

}  // namespace hub
