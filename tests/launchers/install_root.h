// A test installation root: the built root launchers beside current.txt, and one version folder
// whose programs are the fake ones (or the built korvel), run as child processes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "platform/files.h"
#include "platform/names.h"
#include "platform/process.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

// What one run of a root launcher gave.
struct LauncherRun {
    int exitCode = 0;
    std::string output;
};

class InstallRoot : public TempHome {
public:
    static constexpr const char* kVersion = "0.4.7";

protected:
    void SetUp() override {
        TempHome::SetUp();
        copyProgram(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "korvel-launcher", install() / "korvel");
        copyProgram(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "korvelhublauncher", install() / "KorvelHub");
        writeText(install() / "current.txt", kVersion);
        writeText(versionFolder() / "KorvelHub.json", Json{{"version", kVersion}}.dump());
        for (const char* program : {"korvel", "KorvelHub", "KorvelMcp"}) {
            copyProgram(hubTool(), versionFolder() / program);
        }
    }

    std::filesystem::path install() const { return root / "install"; }
    std::filesystem::path versionFolder() const { return install() / "versions" / kVersion; }

    // The fake that stands in for the hub's programs; it acts after its own file name.
    static std::filesystem::path hubTool() { return std::filesystem::path(KORVEL_TOOLS_DIR) / "hub" / "KorvelHub"; }

    static void copyProgram(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }

    // What the version's fake programs do, by program name.
    void behave(const Json& behaviour) const {
        Json config = behaviour;
        config.member("log") = Json((root / "fake-engine.log").string());
        writeText(versionFolder() / "fake-engine.json", config.dump());
    }

    // Every run of a fake program, one object each.
    std::vector<Json> fakeRuns() const {
        std::vector<Json> runs;
        std::istringstream lines(readText(root / "fake-engine.log"));
        for (std::string line; std::getline(lines, line);) runs.push_back(Json::parse(line));
        return runs;
    }

    // Runs a launcher of the root with the input, collecting one stream.
    LauncherRun run(const char* program, std::vector<std::string> args, const std::string& input = "",
                    CaptureStream stream = CaptureStream::Output) const {
        const LaunchCommand command{install() / program, root, std::move(args)};
        platform::Handle output;
        platform::Handle feed;
        platform::Handle process = launchProcess(command, false, &output, stream, {}, &feed, nullptr);
        platform::writeAll(feed, input);
        feed.reset();
        LauncherRun result;
        result.output = readAll(output.get());
        result.exitCode = platform::waitExitCode(process.get());
        return result;
    }

    LauncherRun runForErrors(const char* program, std::vector<std::string> args, const std::string& input = "") const {
        return run(program, std::move(args), input, CaptureStream::Error);
    }
};

}  // namespace korvel::testing
