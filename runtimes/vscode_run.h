// Running VS Code's command-line script with the VS Code program as its script host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace studio::vscode {

// The caller's environment with ELECTRON_RUN_AS_NODE=1 and without VSCODE_DEV, sorted;
// throws std::runtime_error when the program holds no environment.
std::vector<std::string> environment();

// The standard output of the script run with the arguments; throws std::runtime_error when it
// fails, is late or writes more than 1 MiB.
std::string run(const std::filesystem::path& code, const std::vector<std::string>& args, std::uint32_t timeoutMs);

}  // namespace studio::vscode
