// Finding VS Code's program and its command-line script.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace studio::vscode {

// No usable VS Code program: callers tell a missing VS Code from a failed check by it.
struct Unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The variable's value, or empty when it is absent or empty.
std::string environmentValue(const char* name);

// KORVEL_VSCODE when set, else the code program beside the bin folder of `code` on PATH;
// throws Unavailable.
std::filesystem::path findCode();

// cli.js below the program's folder, or in its newest per-commit folder; throws
// std::runtime_error, or std::filesystem::filesystem_error when the folder cannot be read.
std::filesystem::path findCli(const std::filesystem::path& folder);

}  // namespace studio::vscode
