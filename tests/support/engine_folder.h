// An engine folder for tests: the fake engine programs copied in under their names, with the
// behaviour file they read.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "core/json.h"
#include "platform/names.h"

namespace korvel::testing {

inline void makeEngineFolder(const std::filesystem::path& folder, std::initializer_list<names::Program> programs,
                             const Json& behaviour = Json()) {
    std::filesystem::create_directories(folder);
    for (names::Program program : programs) {
        const std::string name(names::fileName(program));
        std::filesystem::copy_file(std::filesystem::path(KORVEL_TOOLS_DIR) / "engine" / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    if (!behaviour.isNull()) std::ofstream(folder / "fake-engine.json", std::ios::trunc) << behaviour.dump();
}

// A ready engine of the given version: every program and required file, and its description.
inline void makeReadyEngine(const std::filesystem::path& folder, const std::string& version,
                            const Json& behaviour = Json()) {
    makeEngineFolder(folder, {names::Program::Editor, names::Program::Player, names::Program::Lsp,
                              names::Program::Workspace},
                     behaviour);
    std::filesystem::create_directories(folder / "shaders");
    std::ofstream(folder / std::string(names::fileName(names::Program::SlangCompiler))) << "library";
    std::ofstream(folder / "shaders/uiPS.spv") << "shader";
    std::ofstream(folder / "KorvelRuntime.json") << Json{{"version", version}, {"channel", "stable"}}.dump();
}

}  // namespace korvel::testing
