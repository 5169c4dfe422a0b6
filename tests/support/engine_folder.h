// An engine folder for tests: the fake engine programs copied in under their names, with the
// behaviour file they read.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "core/json.h"
#include "platform/names.h"
#include "runtimes/runtime_manifest.h"

namespace korvel::testing {

inline void makeEngineFolder(const std::filesystem::path& folder, std::initializer_list<names::Program> programs,
                             const Json& behaviour = Json()) {
    std::filesystem::create_directories(folder);
    for (names::Program program : programs) {
        // Copied beside and renamed over: a program of an earlier copy may still be exiting,
        // and writing into a running program's file fails.
        const std::string name(names::fileName(program));
        const std::filesystem::path copy = folder / (name + ".copy");
        std::filesystem::copy_file(std::filesystem::path(KORVEL_TOOLS_DIR) / "engine" / name, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(copy, folder / name);
    }
    if (!behaviour.isNull()) std::ofstream(folder / "fake-engine.json", std::ios::trunc) << behaviour.dump();
}

// A complete engine folder described by KorvelRuntime.json: every file an engine holds, as
// small text files.
inline void makeReadyEngine(const std::filesystem::path& folder, const Json& description) {
    for (const std::string& name : hub::requiredRuntimeFiles()) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::trunc) << (name == "KorvelRuntime.json" ? description.dump() : name);
    }
}

// A ready engine of the version whose programs are the fake engine programs, which do what
// `behaviour` says.
inline void makeRunnableEngine(const std::filesystem::path& folder, const std::string& version,
                               const Json& behaviour = Json()) {
    makeReadyEngine(folder, Json{{"version", version}, {"channel", "stable"}});
    makeEngineFolder(folder,
                     {names::Program::Editor, names::Program::Player, names::Program::Lsp, names::Program::Workspace},
                     behaviour);
}

}  // namespace korvel::testing
