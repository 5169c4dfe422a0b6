// File names of the hub's own programs and of the engine's programs and libraries on this
// platform; every place that names such a file asks this table.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace korvel::names {

enum class Program { Cli, Hub, Mcp, Editor, Player, Lsp, Workspace, SlangCompiler };

struct ProgramName {
    Program program;
    std::string_view fileName;     // the name on this platform
    std::string_view windowsName;  // the name in packages and folders made for Windows
};

inline constexpr ProgramName kProgramNames[] = {
    {Program::Cli, "korvel", "korvel.exe"},
    {Program::Hub, "KorvelHub", "KorvelHub.exe"},
    {Program::Mcp, "KorvelMcp", "KorvelMcp.exe"},
    {Program::Editor, "KorvelEditor", "KorvelEditor.exe"},
    {Program::Player, "KorvelPlayer", "KorvelPlayer.exe"},
    {Program::Lsp, "KorvelLsp", "KorvelLsp.exe"},
    {Program::Workspace, "KorvelWorkspace", "KorvelWorkspace.exe"},
    {Program::SlangCompiler, "libslang-compiler.so", "slang-compiler.dll"},
};

// The table is indexed by Program, so its rows keep the enumeration's order.
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < std::size(kProgramNames); ++i) {
        if (static_cast<std::size_t>(kProgramNames[i].program) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInOrder());

constexpr const ProgramName& programName(Program program) { return kProgramNames[static_cast<std::size_t>(program)]; }

constexpr std::string_view fileName(Program program) { return programName(program).fileName; }

constexpr std::string_view windowsName(Program program) { return programName(program).windowsName; }

}  // namespace korvel::names
