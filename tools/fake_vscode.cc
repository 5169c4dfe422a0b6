// Stands in for the VS Code program run as the host of its command-line script. It insists on
// ELECTRON_RUN_AS_NODE=1, no VSCODE_DEV, its own folder as the working folder and a cli.js of
// its installation as the first argument, and exits with 9 otherwise. Beside the program (as
// it was called): extensions.txt is what "--list-extensions --show-versions" prints, verbatim;
// "--install-extension PACKAGE" records the version written in the package file for
// vorblend.korvel-logic; calls.log gets every call's arguments after cli.js. faults.json, an
// object from a command (list, install) to a fault, makes it "slow" (sleeps 200 s first),
// "fail" (exits with 1), "oversized" (prints more than 1 MiB) or "noop" (succeeds doing nothing).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isOwnScript(const fs::path& folder, const char* argument) {
    const fs::path script = argument;
    std::error_code error;
    const std::string text = script.generic_string();
    return script.is_absolute() && fs::is_regular_file(script, error) &&
           text.starts_with(folder.generic_string() + "/") && text.ends_with("/resources/app/out/cli.js");
}

int refuse(const char* why) {
    std::fprintf(stderr, "fake code: %s\n", why);
    return 9;
}

// The list without the extension's lines, then the extension at the version.
std::string withExtension(const std::string& list, std::string_view version) {
    std::string result;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.starts_with("vorblend.korvel-logic@")) {
            result.append(line).push_back('\n');
        }
    }
    return result.append("vorblend.korvel-logic@").append(version).append("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = fs::absolute(argv[0]).parent_path();
    const char* node = std::getenv("ELECTRON_RUN_AS_NODE");
    if (node == nullptr || std::string_view(node) != "1") return refuse("ELECTRON_RUN_AS_NODE is not 1");
    if (std::getenv("VSCODE_DEV") != nullptr) return refuse("VSCODE_DEV is set");
    if (fs::current_path() != fs::canonical(folder)) return refuse("not started in its own folder");
    if (argc < 2 || !isOwnScript(folder, argv[1])) return refuse("no cli.js of this installation");
    const std::vector<std::string> args(argv + 2, argv + argc);
    {
        std::string line;
        for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
        std::ofstream(folder / "calls.log", std::ios::app) << line << '\n';
    }
    const bool list = args == std::vector<std::string>{"--list-extensions", "--show-versions"};
    const bool install = args.size() == 2 && args[0] == "--install-extension";
    if (!list && !install) return refuse("unexpected arguments");
    const std::string faults = readText(folder / "faults.json");
    const std::string fault =
        faults.empty() ? std::string() : korvel::Json::parse(faults).getString(list ? "list" : "install", "");
    if (fault == "slow") std::this_thread::sleep_for(std::chrono::seconds(200));
    if (fault == "fail") return 1;
    if (fault == "oversized") {
        const std::string filler(1048577, '\n');
        std::fwrite(filler.data(), 1, filler.size(), stdout);
        return 0;
    }
    if (fault == "noop") return 0;
    const fs::path extensions = folder / "extensions.txt";
    if (list) {
        const std::string text = readText(extensions);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::error_code error;
    if (!fs::is_regular_file(args[1], error)) {
        std::fprintf(stderr, "Failed Installing Extensions: %s\n", args[1].c_str());
        return 1;
    }
    std::ofstream(extensions, std::ios::binary | std::ios::trunc)
        << withExtension(readText(extensions), readText(args[1]));
    std::printf("Extension 'korvel-logic.vsix' was successfully installed.\n");
    return 0;
}
