#include "runtimes/runtime_in_use.h"

#include <optional>

#include "core/normalize_path.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/names.h"
#include "platform/procfs.h"

namespace hub {

namespace {

namespace fs = std::filesystem;
using korvel::names::Program;

struct ProgramHint {
    Program program;
    const char* hint;
};

constexpr ProgramHint kHints[] = {
    {Program::Editor, "Close Korvel Editor."},
    {Program::Player, "Quit the game running in Korvel Player."},
    {Program::Lsp, "Close the project folder in VS Code to stop Korvel LSP."},
    {Program::Workspace, "Disconnect the MCP workspace or finish the CLI command."},
};

std::string inUseMessage(const std::string& version, const std::vector<std::string>& hints) {
    std::string message = "Korvel " + version + " is in use.";
    for (const std::string& hint : hints) message += "\n" + hint;
    return message;
}

// Identity of a folder, links followed as the kernel names a program's folder.
std::optional<korvel::platform::FileIdentity> folderIdentity(const fs::path& folder) {
    std::error_code error;
    fs::path resolved = fs::canonical(folder, error);
    if (error) return std::nullopt;
    return korvel::platform::entryIdentity(resolved);
}

}  // namespace

RuntimeInUse::RuntimeInUse(std::string version, std::vector<std::string> hints)
    : std::runtime_error(inUseMessage(version, hints)), version_(std::move(version)), hints_(std::move(hints)) {}

void findRuntimeUsers(const fs::path& folder) {
    const auto identity = folderIdentity(folder);
    if (!identity) return;
    const std::vector<fs::path> programs = korvel::platform::runningProgramFiles();
    std::vector<std::string> hints;
    for (const ProgramHint& entry : kHints) {
        for (const fs::path& program : programs) {
            if (program.filename() == korvel::names::fileName(entry.program) &&
                folderIdentity(program.parent_path()) == identity) {
                hints.emplace_back(entry.hint);
                break;
            }
        }
    }
    if (hints.empty()) return;
    throw RuntimeInUse(korvel::toUtf8(lexicalPath(folder).filename()), std::move(hints));
}

}  // namespace hub
