/*
 * Checks how classifyCodexEntry turns one JSON server entry and a root folder into a CodexStatus.
 * A helper builds the well-formed entry and replaces or removes one member, so a table row differs
 * from it in a single place, apart from the row that combines two older values. The later tests
 * change the root instead, or feed malformed members that must throw rather than yield a status.
 */
#include "runtimes/codex_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace {

namespace fs = std::filesystem;
using hub::CodexStatus;
using korvel::Json;

// The registered command is this folder plus /korvel, and the space in it shows that the command
// is one path, not a line to split into words.
const fs::path kRoot = "/opt/Korvel Hub";

// The entry this installation registers, as codex prints it, with one member replaced.
Json entry(const std::string& memberPath = "", Json value = nullptr, bool remove = false) {
    Json result =
        Json::parse(R"({"name":"korvel","enabled":true,"disabled_reason":null,"startup_timeout_sec":null,)"
                    R"("tool_timeout_sec":null,"transport":{"type":"stdio","command":"/opt/Korvel Hub/korvel",)"
                    R"("args":["mcp"],"env":null,"env_vars":[],"cwd":null}})");
    // An empty path means no change, so entry() is the entry as registered.
    if (memberPath.empty()) return result;
    Json* owner = &result;
    std::string key = memberPath;
    // Nesting is known for this prefix alone: "transport.command" selects the transport object and
    // leaves the key "command" after its 10 characters, while "transport" has no dot and addresses
    // the whole object.
    if (key.starts_with("transport.")) {
        owner = &result.at("transport");
        key = key.substr(10);
    }
    // Removal needs its own flag because null is itself a case: entry("transport.env_vars",
    // nullptr) keeps the member and stores JSON null in it.
    if (remove) {
        owner->asObject().erase(key);
    } else {
        // The key may be new to the object: the base entry has no enabled_tools or disabled_tools,
        // and their rows rely on it being added here.
        owner->member(key) = std::move(value);
    }
    return result;
}

struct Case {
    const char* what;
    Json entry;
    CodexStatus expected;
};

TEST(CodexEntry, ClassifiesEachKindOfEntry) {
    // Emptiness is judged per member: an empty disabled_tools list is already Changed, while an
    // empty env object still counts as Connected. An older launcher, older arguments or both
    // together give Previous.
    const Case cases[] = {
        {"as registered", entry(), CodexStatus::Connected},
        {"another name", entry("name", "korvel-dev"), CodexStatus::Unclassified},
        {"no name", entry("name", nullptr, true), CodexStatus::Unclassified},
        {"switched off", entry("enabled", false), CodexStatus::Disabled},
        {"no enabled member", entry("enabled", nullptr, true), CodexStatus::Disabled},
        {"another transport", entry("transport.type", "streamable_http"), CodexStatus::Changed},
        {"no args", entry("transport.args", nullptr, true), CodexStatus::Changed},
        {"tool list", entry("enabled_tools", Json(Json::Array{"open"})), CodexStatus::Changed},
        {"empty disabled tools", entry("disabled_tools", Json(Json::Array{})), CodexStatus::Changed},
        {"start-up time-out", entry("startup_timeout_sec", 30), CodexStatus::Changed},
        {"tool time-out", entry("tool_timeout_sec", 60.5), CodexStatus::Changed},
        {"empty working folder", entry("transport.cwd", ""), CodexStatus::Changed},
        {"working folder", entry("transport.cwd", "/tmp"), CodexStatus::Changed},
        {"environment", entry("transport.env", Json{{"A", "1"}}), CodexStatus::Changed},
        {"environment names", entry("transport.env_vars", Json(Json::Array{"HOME"})), CodexStatus::Changed},
        {"empty environment", entry("transport.env", Json(Json::Object{})), CodexStatus::Connected},
        {"null environment names", entry("transport.env_vars", nullptr), CodexStatus::Connected},
        {"dot segment", entry("transport.command", "/opt/Korvel Hub/./korvel"), CodexStatus::Connected},
        {"parent segment", entry("transport.command", "/opt/x/../Korvel Hub/korvel"), CodexStatus::Connected},
        // Another spelling is another file on a case-sensitive file system.
        {"letter case", entry("transport.command", "/opt/korvel hub/korvel"), CodexStatus::Changed},
        {"another launcher", entry("transport.command", "/usr/bin/korvel"), CodexStatus::Changed},
        {"relative launcher", entry("transport.command", "korvel"), CodexStatus::Changed},
        {"no command", entry("transport.command", nullptr, true), CodexStatus::Changed},
        {"older arguments", entry("transport.args", Json(Json::Array{"mcp", "--hub"})), CodexStatus::Previous},
        {"other arguments", entry("transport.args", Json(Json::Array{"mcp", "--x"})), CodexStatus::Changed},
        {"arguments as text", entry("transport.args", "mcp"), CodexStatus::Changed},
        {"older layout", entry("transport.command", "/opt/Korvel/korvel"), CodexStatus::Previous},
        {"older layout and arguments",
         [] {
             Json value = entry("transport.command", "/opt/Korvel/korvel");
             // Two members differ here, which one call of entry() cannot express, so the second is
             // set on its result.
             value.at("transport").member("args") = Json(Json::Array{"mcp", "--hub"});
             return value;
         }(),
         CodexStatus::Previous},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hub::classifyCodexEntry(c.entry, kRoot), c.expected) << c.what;
    }
}

// The older launcher /opt/Korvel/korvel lies in a sibling of the root /opt/Korvel Hub. Under the
// root /opt/Hub the same command is just another program, while /opt/Hub/korvel is the launcher
// expected there.
TEST(CodexEntry, OlderLayoutCountsOnlyBesideARootNamedKorvelHub) {
    EXPECT_EQ(hub::classifyCodexEntry(entry("transport.command", "/opt/Korvel/korvel"), "/opt/Hub"),
              CodexStatus::Changed);
    EXPECT_EQ(hub::classifyCodexEntry(entry("transport.command", "/opt/Hub/korvel"), "/opt/Hub"),
              CodexStatus::Connected);
}

TEST(CodexEntry, MalformedMembersThrow) {
    // The byte 0xff never occurs in valid UTF-8, so the last command is a string but not readable
    // text.
    const Json malformed[] = {
        entry("transport", nullptr, true),
        entry("transport", "stdio"),
        entry("enabled", "yes"),
        entry("transport.command", 5),
        entry("transport.command", "/opt/Korvel Hub/\xff"),
    };
    for (const Json& value : malformed) {
        // The dump is evaluated only when the assertion fails, as gtest builds the streamed
        // message just then.
        EXPECT_ANY_THROW(hub::classifyCodexEntry(value, kRoot)) << value.dump();
    }
}

}  // namespace
