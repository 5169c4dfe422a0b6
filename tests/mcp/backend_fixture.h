// An engine folder whose KorvelWorkspace is the fake backend, following the script it is given.
#pragma once

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/runtime.h"
#include "tests/support/engine_folder.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

class BackendFixture : public TempHome {
public:
    static constexpr const char* kVersion = "1.4.0";

protected:
    // The engine folder, its backend following `script`.
    std::filesystem::path makeEngine(const Json& script = Json::Object{}) {
        const std::filesystem::path folder = root / "engine";
        makeEngineFolder(folder, {names::Program::Workspace}, Json{{"KorvelWorkspace", script}});
        writeText(folder / "KorvelRuntime.json", Json{{"channel", "stable"}, {"version", kVersion}}.dump());
        return folder;
    }

    hub::Runtime makeRuntime(const Json& script = Json::Object{}) {
        hub::Runtime runtime;
        runtime.bin = makeEngine(script);
        runtime.version = kVersion;
        runtime.channel = "stable";
        runtime.ready = true;
        return runtime;
    }

    LaunchCommand backend(const std::filesystem::path& folder, const char* mode = "--stdio") {
        return {folder / "KorvelWorkspace", folder, {mode}};
    }

    // Every run of the fake, one object each.
    std::vector<Json> runs() {
        std::vector<Json> found;
        std::istringstream lines(readText(root / "engine" / "fake-engine.log"));
        for (std::string line; std::getline(lines, line);) found.push_back(Json::parse(line));
        return found;
    }

    static bool processExists(std::int64_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

    // Waits up to a second for the process to end; one not yet collected counts as ended.
    static bool goneSoon(std::int64_t pid) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (processExists(pid) && !endedOrZombie(pid)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // A process reaped between the existence check and the read counts as ended too.
    static bool endedOrZombie(std::int64_t pid) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
        std::string status;
        if (!std::getline(file, status)) return true;
        const std::size_t close = status.rfind(')');
        return close != std::string::npos && close + 2 < status.size() && status[close + 2] == 'Z';
    }

    static std::int64_t msSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
};

}  // namespace korvel::testing
