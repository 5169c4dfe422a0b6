// What the fake engine's editor was asked, and a Cloud server's state with one signed-in account,
// for tests of flows that run the editor against the fake Cloud server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace korvel::testing {

using EditorRun = std::pair<std::string, std::vector<std::string>>;

// Each run in the fake engine's log as its engine folder's name and its arguments, oldest first.
inline std::vector<EditorRun> editorRuns(const std::filesystem::path& log) {
    std::vector<EditorRun> found;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const Json run = Json::parse(line);
        std::vector<std::string> args;
        for (const Json& arg : run.at("args").asArray()) args.push_back(arg.asString());
        found.emplace_back(std::filesystem::path(run.at("cwd").asString()).filename().string(), args);
    }
    return found;
}

// A Cloud project record the account may edit, at its latest draft, whose manifest names the engine.
inline Json draftProjectRecord(const std::string& id, const std::string& name, const std::string& role,
                               std::int64_t revision, const std::string& engine) {
    return Json{{"id", id},
                {"name", name},
                {"role", role},
                {"revision", revision},
                {"manifest", Json{{"engine", engine}, {"revision", revision}, {"viewer", false}}}};
}

// The fake Cloud server's state: the projects, and the account "ada" signed in with the token.
inline Json cloudAccountState(const Json& project, const std::string& token) {
    return Json{{"projects", Json::Array{project}},
                {"tokens", Json{{token, "ada"}}},
                {"users", Json::Array{Json{{"login", "ada"},
                                           {"password", "secret"},
                                           {"id", "00000000-0000-4000-8000-00000000ada0"},
                                           {"email", "ada@example.com"}}}}};
}

}  // namespace korvel::testing
