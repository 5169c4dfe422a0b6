// Stands in for the Codex command line: "mcp get NAME --json", "mcp list --json",
// "mcp add NAME -- COMMAND ARGS..." and "mcp remove NAME" over a JSON array of entries kept in
// codex-servers.json beside the program (as it was called). Every call is appended to
// codex-calls.log there. codex-faults.json, an object from a command (get, list, add, remove) to
// a fault, makes that command "slow" (sleeps a minute first), "fail" (exits with 1),
// "oversized" (prints a valid answer padded past 1 MiB) or "malformed" (prints broken JSON).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

Json readJson(const fs::path& path, Json fallback) {
    const std::string text = readText(path);
    return text.empty() ? fallback : Json::parse(text);
}

int answer(const std::string& fault, const Json& value) {
    if (fault == "malformed") {
        std::fputs("{\"name\": \"korvel\", ", stdout);
        return 0;
    }
    std::string text = value.dump();
    if (fault == "oversized") {
        text.append(1048577, ' ');
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

Json entryFor(const std::string& name, const std::string& command, const std::vector<std::string>& args) {
    Json::Array argList(args.begin(), args.end());
    return Json{{"name", name},
                {"enabled", true},
                {"disabled_reason", nullptr},
                {"transport", Json{{"type", "stdio"},
                                   {"command", command},
                                   {"args", Json(std::move(argList))},
                                   {"env", nullptr},
                                   {"env_vars", Json(Json::Array{})},
                                   {"cwd", nullptr}}},
                {"startup_timeout_sec", nullptr},
                {"tool_timeout_sec", nullptr}};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = fs::absolute(argv[0]).parent_path();
    const std::vector<std::string> args(argv + 1, argv + argc);
    {
        std::string line;
        for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
        std::ofstream(folder / "codex-calls.log", std::ios::app) << line << '\n';
    }
    if (args.size() < 2 || args[0] != "mcp") {
        std::fputs("error: unrecognized subcommand\n", stderr);
        return 2;
    }
    const std::string& command = args[1];
    const Json faults = readJson(folder / "codex-faults.json", Json(Json::Object{}));
    const std::string fault = faults.getString(command, "");
    if (fault == "slow") {
        std::this_thread::sleep_for(std::chrono::minutes(1));
    }
    if (fault == "fail") {
        std::fputs("Error: the configuration cannot be read\n", stderr);
        return 1;
    }
    const fs::path statePath = folder / "codex-servers.json";
    Json servers = readJson(statePath, Json(Json::Array{}));
    Json::Array& list = servers.asArray();
    auto named = [&list](const std::string& name) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->getString("name", "") == name) return it;
        }
        return list.end();
    };
    if (command == "list" && args.size() == 3 && args[2] == "--json") {
        return answer(fault, servers);
    }
    if (command == "get" && args.size() == 4 && args[3] == "--json") {
        const auto found = named(args[2]);
        if (found == list.end()) {
            std::fprintf(stderr, "Error: No MCP server named '%s' found.\n", args[2].c_str());
            return 1;
        }
        return answer(fault, *found);
    }
    if (command == "add" && args.size() >= 5 && args[3] == "--") {
        Json entry = entryFor(args[2], args[4], std::vector<std::string>(args.begin() + 5, args.end()));
        if (const auto found = named(args[2]); found != list.end()) {
            *found = std::move(entry);
        } else {
            list.push_back(std::move(entry));
        }
        writeText(statePath, servers.dump());
        return 0;
    }
    if (command == "remove" && args.size() == 3) {
        const auto found = named(args[2]);
        if (found == list.end()) {
            std::fprintf(stderr, "Error: No MCP server named '%s' found.\n", args[2].c_str());
            return 1;
        }
        list.erase(found);
        writeText(statePath, servers.dump());
        return 0;
    }
    std::fputs("error: unexpected arguments\n", stderr);
    return 2;
}
