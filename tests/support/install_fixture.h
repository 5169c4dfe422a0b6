// Tests over installed engine versions: packages whose editor and workspace backend are the
// fake engine programs, installed into a temporary versions folder, and those programs started
// from an installed folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "platform/names.h"
#include "runtimes/version_install.h"
#include "runtimes/versions_lock.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/package_fixture.h"

namespace korvel::testing {

class InstallTest : public PackageTest {
protected:
    // A package whose engine programs are the fake ones, sleeping when run and logging outside
    // the engine folder, so that a running program leaves the folder as it was.
    Json enginePackage(const std::string& version, Json::Array files = {}) const {
        Json behaviour{{"log", (root / "fake-engine.log").string()}};
        for (names::Program program : {names::Program::Editor, names::Program::Workspace}) {
            const std::string name(names::fileName(program));
            behaviour.member(name) = Json{{"sleepMs", 60000}};
            files.push_back(
                Json{{"path", name}, {"source", (std::filesystem::path(KORVEL_TOOLS_DIR) / "engine" / name).string()}});
        }
        files.push_back(Json{{"path", "fake-engine.json"}, {"text", behaviour.dump()}});
        return Json{{"version", version}, {"files", std::move(files)}};
    }

    // The catalog then lists only these packages.
    void publish(Json::Array packages) { buildPackages(catalogPath(), std::move(packages)); }

    void install(const std::string& version, Json::Array files = {}) {
        publish({enginePackage(version, std::move(files))});
        hub::installVersion(catalog(), version, versions(), false);
    }

    std::filesystem::path target(const std::string& version) const { return versions() / version; }

    // Starts the program of the folder; the job ends it with the test.
    void run(const std::filesystem::path& folder, names::Program program) {
        LaunchCommand command{folder / std::string(names::fileName(program)), folder, {}};
        running.push_back(launchProcess(command, false, nullptr, CaptureStream::Output, {}, nullptr, &job));
    }

    // The versions folder without its lock file, which stays once made.
    FolderSnapshot versionsSnapshot() const {
        FolderSnapshot entries = snapshotFolder(versions());
        entries.erase(hub::kVersionsLockName);
        return entries;
    }

    // Names in the versions folder that begin with the prefix.
    std::vector<std::string> leftovers(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(versions())) {
            if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // No staging or recovery folder is left.
    bool clean() const { return leftovers(".korvel-install-").empty() && leftovers(".korvel-recovery-").empty(); }

    Job job = Job::create();
    std::vector<platform::Handle> running;
};

}  // namespace korvel::testing
