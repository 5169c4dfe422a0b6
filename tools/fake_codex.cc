// Stands in for the Codex command line: "mcp get NAME --json", "mcp list --json",
// "mcp add NAME -- COMMAND ARGS..." and "mcp remove NAME" over a JSON array of entries kept in
// codex-servers.json beside the program (as it was called). It prints what the real command line
// prints: get and list show every member of an entry, filling in what the stored entry leaves
// out, and remove of an absent entry says so and succeeds. Every call is appended to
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

// Writes a value as the real command line does: indented by two spaces, "key": value.
void writePretty(std::string& out, const Json& value, const std::string& indent) {
    const std::string inner = indent + "  ";
    if (value.kind() == Json::Kind::Array && !value.asArray().empty()) {
        out += "[\n";
        const char* separator = "";
        for (const Json& element : value.asArray()) {
            out += separator + inner;
            writePretty(out, element, inner);
            separator = ",\n";
        }
        out += "\n" + indent + "]";
    } else if (value.kind() == Json::Kind::Object && !value.asObject().empty()) {
        out += "{\n";
        const char* separator = "";
        for (const auto& [key, member] : value.asObject()) {
            out += separator + inner;
            korvel::writeJsonString(out, key);
            out += ": ";
            writePretty(out, member, inner);
            separator = ",\n";
        }
        out += "\n" + indent + "}";
    } else {
        value.write(out);
    }
}

int answer(const std::string& fault, const Json& value) {
    if (fault == "malformed") {
        std::fputs("{\"name\": \"korvel\", ", stdout);
        return 0;
    }
    std::string text;
    writePretty(text, value, "");
    if (fault == "oversized") {
        text.append(1048577, ' ');
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// A member of `from` when it is there, else `fallback`.
Json memberOr(const Json& from, const char* name, Json fallback) {
    return from.kind() == Json::Kind::Object && from.contains(name) ? from.at(name) : fallback;
}

// The transport as get and list show it: every member of its type, and only those.
Json shownTransport(const Json& stored) {
    if (memberOr(stored, "type", "stdio") == Json("streamable_http")) {
        return Json{{"type", "streamable_http"},
                    {"url", memberOr(stored, "url", "")},
                    {"bearer_token_env_var", memberOr(stored, "bearer_token_env_var", nullptr)},
                    {"http_headers", memberOr(stored, "http_headers", nullptr)},
                    {"env_http_headers", memberOr(stored, "env_http_headers", nullptr)}};
    }
    return Json{{"type", "stdio"},
                {"command", memberOr(stored, "command", "")},
                {"args", memberOr(stored, "args", Json(Json::Array{}))},
                {"env", memberOr(stored, "env", nullptr)},
                {"env_vars", memberOr(stored, "env_vars", Json(Json::Array{}))},
                {"cwd", memberOr(stored, "cwd", nullptr)}};
}

// The members that "mcp get NAME --json" prints.
Json shownEntry(const Json& stored) {
    return Json{{"name", memberOr(stored, "name", "")},
                {"enabled", memberOr(stored, "enabled", true)},
                {"disabled_reason", memberOr(stored, "disabled_reason", nullptr)},
                {"transport", shownTransport(memberOr(stored, "transport", nullptr))},
                {"enabled_tools", memberOr(stored, "enabled_tools", nullptr)},
                {"disabled_tools", memberOr(stored, "disabled_tools", nullptr)},
                {"startup_timeout_sec", memberOr(stored, "startup_timeout_sec", nullptr)},
                {"tool_timeout_sec", memberOr(stored, "tool_timeout_sec", nullptr)}};
}

// The members that each element of "mcp list --json" holds: no tool lists, an auth status.
Json listedEntry(const Json& stored) {
    Json entry = shownEntry(stored);
    entry.asObject().erase("enabled_tools");
    entry.asObject().erase("disabled_tools");
    entry.member("auth_status") = "unsupported";
    return entry;
}

Json entryFor(const std::string& name, const std::string& command, const std::vector<std::string>& args) {
    Json::Array argList(args.begin(), args.end());
    return Json{{"name", name},
                {"enabled", true},
                {"transport", Json{{"type", "stdio"}, {"command", command}, {"args", Json(std::move(argList))}}}};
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
        Json::Array listed;
        for (const Json& entry : list) listed.push_back(listedEntry(entry));
        return answer(fault, Json(std::move(listed)));
    }
    if (command == "get" && args.size() == 4 && args[3] == "--json") {
        const auto found = named(args[2]);
        if (found == list.end()) {
            std::fprintf(stderr, "Error: No MCP server named '%s' found.\n", args[2].c_str());
            return 1;
        }
        return answer(fault, shownEntry(*found));
    }
    if (command == "add" && args.size() >= 5 && args[3] == "--") {
        Json entry = entryFor(args[2], args[4], std::vector<std::string>(args.begin() + 5, args.end()));
        if (const auto found = named(args[2]); found != list.end()) {
            *found = std::move(entry);
        } else {
            list.push_back(std::move(entry));
        }
        writeText(statePath, servers.dump());
        std::printf("Added global MCP server '%s'.\n", args[2].c_str());
        return 0;
    }
    if (command == "remove" && args.size() == 3) {
        const auto found = named(args[2]);
        if (found == list.end()) {
            std::printf("No MCP server named '%s' found.\n", args[2].c_str());
            return 0;
        }
        list.erase(found);
        writeText(statePath, servers.dump());
        std::printf("Removed global MCP server '%s'.\n", args[2].c_str());
        return 0;
    }
    std::fputs("error: unexpected arguments\n", stderr);
    return 2;
}
