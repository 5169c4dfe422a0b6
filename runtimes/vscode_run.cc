/*
 * Runs cli.js with the VS Code program as its interpreter and returns what it prints. run() looks
 * the script up again on each call, puts it before the caller's arguments and passes the block
 * made by environment() in place of the inherited one.
 */
#include "runtimes/vscode_run.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/ascii.h"
#include "core/launch.h"
#include "core/text.h"
#include "platform/environment.h"
#include "runtimes/vscode_find.h"

namespace studio::vscode {

namespace fs = std::filesystem;

namespace {

bool startsWithIgnoringCase(const std::string& entry, std::string_view prefix) {
    return entry.size() >= prefix.size() &&
           korvel::equalsIgnoringCase(std::string_view(entry).substr(0, prefix.size()), prefix);
}

}  // namespace

std::vector<std::string> environment() {
    std::optional<std::vector<std::string>> entries = korvel::platform::environmentEntries();
    if (!entries) {
        throw std::runtime_error("Cannot read the process environment");
    }
    // With it, the program runs the script instead of opening a window.
    std::vector<std::string> block = {"ELECTRON_RUN_AS_NODE=1"};
    for (std::string& entry : *entries) {
        // An inherited ELECTRON_RUN_AS_NODE is dropped so that the name occurs once, with the
        // value 1. The `=` in the prefixes spares longer names such as VSCODE_DEV_TOOLS.
        if (!startsWithIgnoringCase(entry, "ELECTRON_RUN_AS_NODE=") && !startsWithIgnoringCase(entry, "VSCODE_DEV=")) {
            block.push_back(std::move(entry));
        }
    }
    std::sort(block.begin(), block.end());
    return block;
}

std::string run(const fs::path& code, const std::vector<std::string>& args, std::uint32_t timeoutMs) {
    const fs::path folder = code.parent_path();
    // The script's path must come first: the program runs its first argument and hands the rest to
    // it.
    std::vector<std::string> arguments = {korvel::toUtf8(findCli(folder))};
    arguments.insert(arguments.end(), args.begin(), args.end());
    return korvel::runForOutput({code, folder, std::move(arguments)}, environment(), timeoutMs);
}

}  // namespace studio::vscode
