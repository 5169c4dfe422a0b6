/*
 * Asks codex for its "korvel" entry as JSON and sorts the answer into a CodexStatus.
 * codexEntryStatus runs the command and, when codex refuses, uses the full list to tell a missing
 * entry from an unreadable one. classifyCodexEntry does the comparison without running anything:
 * it first rules out entries with settings of their own, then compares launcher and arguments.
 */
#include "runtimes/codex_entry.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/launch.h"
#include "core/normalize_path.h"
#include "core/text.h"
#include "platform/names.h"

namespace hub {

namespace fs = std::filesystem;
using korvel::Json;

namespace {

constexpr std::uint32_t kListTimeoutMs = 15000;

constexpr std::array<std::string_view, 4> kToolSettings = {"enabled_tools", "disabled_tools", "startup_timeout_sec",
                                                           "tool_timeout_sec"};
constexpr std::array<std::string_view, 3> kLaunchSettings = {"env", "env_vars", "cwd"};

// Null and empty containers count as not set; false, 0 and an empty string count as set.
bool isSet(const Json& value) {
    switch (value.kind()) {
        case Json::Kind::Null:
            return false;
        case Json::Kind::Array:
            return !value.asArray().empty();
        case Json::Kind::Object:
            return !value.asObject().empty();
        default:
            return true;
    }
}

fs::path launcherIn(const fs::path& folder) {
    return lexicalPath(folder / korvel::names::fileName(korvel::names::Program::Cli));
}

}  // namespace

CodexStatus classifyCodexEntry(const Json& entry, const fs::path& root) {
    if (entry.getString("name", "") != "korvel") {
        return CodexStatus::Unclassified;
    }
    // Tested before the transport, so a disabled entry reads as Disabled however it is configured.
    // A missing "enabled" counts as disabled.
    if (!entry.getBool("enabled", false)) {
        return CodexStatus::Disabled;
    }
    const Json& transport = entry.at("transport");
    transport.asObject();  // required to be an object, whatever it holds
    if (transport.getString("type", "") != "stdio" || !transport.contains("args")) {
        return CodexStatus::Changed;
    }
    for (std::string_view name : kToolSettings) {
        // Stricter than isSet: an empty array counts as a change here, since an empty
        // enabled_tools is itself a setting.
        if (entry.contains(name) && !entry.at(name).isNull()) {
            return CodexStatus::Changed;
        }
    }
    for (std::string_view name : kLaunchSettings) {
        if (transport.contains(name) && isSet(transport.at(name))) {
            return CodexStatus::Changed;
        }
    }
    // Paths compare by bytes: on a case-sensitive file system another spelling is another file.
    const fs::path command = lexicalPath(korvel::fromUtf8(transport.getString("command", "")));
    const bool ours = command == launcherIn(root);
    // For the root "/opt/Korvel Hub" this accepts the launcher in "/opt/Korvel".
    const bool previous = root.filename() == "Korvel Hub" && command == launcherIn(root.parent_path() / "Korvel");
    const Json& args = transport.at("args");
    const Json current(Json::Array{"mcp"});
    if (ours && args == current) {
        return CodexStatus::Connected;
    }
    // The earlier folder's launcher with "mcp", or either launcher with "mcp --hub", is Previous;
    // this root's launcher with "mcp" alone has already returned Connected.
    if ((previous && args == current) || ((ours || previous) && args == Json(Json::Array{"mcp", "--hub"}))) {
        return CodexStatus::Previous;
    }
    return CodexStatus::Changed;
}

CodexStatus codexEntryStatus(const fs::path& codex, const fs::path& root) {
    // Only a refusal by codex may mean that the entry is missing; a late or oversized answer
    // fails as it is, so that it never reads as an absent entry that connect would add.
    korvel::ProcessOutput got =
        korvel::runIntegration({codex, root, {"mcp", "get", "korvel", "--json"}}, {}, kListTimeoutMs);
    if (got.exitCode != 0) {
        const Json list =
            Json::parse(korvel::runForOutput({codex, root, {"mcp", "list", "--json"}}, {}, kListTimeoutMs));
        for (const Json& element : list.asArray()) {
            // The entry exists although codex would not show it, so reporting Absent would be
            // wrong.
            if (element.at("name").asString() == "korvel") {
                return CodexStatus::Unclassified;
            }
        }
        return CodexStatus::Absent;
    }
    return classifyCodexEntry(Json::parse(korvel::integrationOutput(std::move(got))), root);
}

}  // namespace hub
