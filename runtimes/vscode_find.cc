/*
 * Locates the VS Code program and, from its folder, the cli.js that belongs to it. findCode takes
 * the path in KORVEL_VSCODE when it is set and otherwise tries the `code` scripts on PATH; findCli
 * is then given the folder of the program found. A missing program is thrown as Unavailable and a
 * missing script as a plain std::runtime_error, which keeps the two failures distinguishable.
 * Nothing is cached, so a later call sees changes in the environment and on disk.
 */
#include "runtimes/vscode_find.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "runtimes/codex_find.h"
#include "runtimes/path_search.h"

namespace studio::vscode {

namespace fs = std::filesystem;

namespace {

// Relative, so that it can be joined to the program's folder and to a per-commit folder alike.
constexpr const char* kCliPath = "resources/app/out/cli.js";

// An error, such as an unreadable parent folder, counts as no file instead of throwing.
bool isRegularFile(const fs::path& path) {
    std::error_code ignored;
    return path.is_absolute() && fs::is_regular_file(path, ignored);
}

// Per-commit folders are named by 7 to 40 hexadecimal digits.
bool isCommitName(const std::string& name) {
    return name.size() >= 7 && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// `code` on PATH is a script in the bin folder of an installation; the program sits above it.
std::optional<fs::path> programBesideScript(const fs::path& script) {
    // Links are resolved first, because PATH often holds a link: /usr/bin/code leading to
    // /opt/code/bin/code gives the program /opt/code/code.
    std::error_code error;
    const fs::path resolved = fs::canonical(script, error);
    if (error || resolved.parent_path().filename() != "bin") {
        return std::nullopt;
    }
    fs::path program = resolved.parent_path().parent_path() / "code";
    return isRegularFile(program) ? std::optional(program) : std::nullopt;
}

}  // namespace

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

fs::path findCode() {
    if (const std::string chosen = environmentValue("KORVEL_VSCODE"); !chosen.empty()) {
        // A set but unusable variable ends the search here; PATH is not tried in its place.
        if (!korvel::isPathText(chosen) || !isRegularFile(korvel::fromUtf8(chosen))) {
            throw Unavailable("KORVEL_VSCODE must point to an installed code");
        }
        return korvel::fromUtf8(chosen);
    }
    for (const fs::path& script : hub::pathCandidates("code")) {
        if (!hub::isExecutableFile(script)) {
            continue;
        }
        if (std::optional<fs::path> program = programBesideScript(script)) {
            return *program;
        }
    }
    throw Unavailable("VS Code not found. Set KORVEL_VSCODE to the full path of code.");
}

fs::path findCli(const fs::path& folder) {
    if (fs::path direct = folder / kCliPath; isRegularFile(direct)) {
        return direct;
    }
    std::optional<fs::path> newest;
    fs::file_time_type newestTime;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!isCommitName(entry.path().filename().string())) {
            continue;
        }
        fs::path candidate = entry.path() / kCliPath;
        if (!isRegularFile(candidate)) {
            continue;
        }
        const fs::file_time_type time = fs::last_write_time(candidate);
        // newestTime is read once newest holds a candidate, so its initial value never counts. On
        // equal times the candidate met first stays.
        if (!newest || time > newestTime) {
            newest = std::move(candidate);
            newestTime = time;
        }
    }
    if (!newest) {
        throw std::runtime_error("No VS Code CLI. Use Extensions > Install from VSIX.");
    }
    return *newest;
}

}  // namespace studio::vscode
