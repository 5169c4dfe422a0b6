#include "runtimes/runtime_in_use.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/launch.h"
#include "tests/support/engine_folder.h"
#include "tests/support/temp_home.h"

namespace {

using korvel::names::Program;

class RuntimeUsers : public korvel::testing::TempHome {
protected:
    // Starts the program of the folder sleeping; the job ends it with the test.
    void run(const std::filesystem::path& folder, Program program) {
        korvel::LaunchCommand command{folder / std::string(korvel::names::fileName(program)), folder, {}};
        handles.push_back(
            korvel::launchProcess(command, false, nullptr, korvel::CaptureStream::Output, {}, nullptr, &job));
    }
    // A minute of sleep is meant to outlast the checks. Programs that a test does not lay out may
    // be named here too.
    static korvel::Json sleeping() {
        korvel::Json behaviour;
        for (const char* name : {"KorvelEditor", "KorvelPlayer", "KorvelLsp", "KorvelWorkspace"}) {
            behaviour.member(name) = korvel::Json{{"sleepMs", 60000}};
        }
        return behaviour;
    }

    korvel::Job job = korvel::Job::create();
    std::vector<korvel::platform::Handle> handles;
};

// Turns both outcomes into text, so a test can compare them in one line.
std::string inUse(const std::filesystem::path& folder) {
    try {
        hub::findRuntimeUsers(folder);
    } catch (const hub::RuntimeInUse& error) {
        return error.what();
    }
    return "not in use";
}

}  // namespace

TEST_F(RuntimeUsers, NamesEachKindOfRunningProgramInOrder) {
    const auto folder = root / "versions/1.4.0";
    korvel::testing::makeEngineFolder(folder, {Program::Editor, Program::Workspace, Program::Player}, sleeping());
    EXPECT_EQ(inUse(folder), "not in use");
    // The workspace starts first and the editor runs twice, yet the message names the editor first
    // and once: hints follow the kind of program, not the order or number of processes.
    run(folder, Program::Workspace);
    run(folder, Program::Editor);
    run(folder, Program::Editor);
    EXPECT_EQ(inUse(folder),
              "Korvel 1.4.0 is in use.\nClose Korvel Editor.\n"
              "Disconnect the MCP workspace or finish the CLI command.");
    try {
        // Dots and a final slash in the path do not disturb the result; the version is still
        // 1.4.0.
        hub::findRuntimeUsers(root / "versions/../versions/1.4.0/");
        FAIL();
    } catch (const hub::RuntimeInUse& error) {
        EXPECT_EQ(error.version(), "1.4.0");
        EXPECT_EQ(error.hints().size(), 2u);
    }
}

TEST_F(RuntimeUsers, ProgramsOfAnotherCopyOrASubfolderDoNotCount) {
    const auto folder = root / "versions/1.4.0";
    korvel::testing::makeEngineFolder(folder, {Program::Editor}, sleeping());
    korvel::testing::makeEngineFolder(root / "copy/1.4.0", {Program::Editor}, sleeping());
    korvel::testing::makeEngineFolder(folder / "bin", {Program::Player}, sleeping());
    // Neither the same version name in another place nor a program one level deeper counts as a
    // user of this folder.
    run(root / "copy/1.4.0", Program::Editor);
    run(folder / "bin", Program::Player);
    EXPECT_EQ(inUse(folder), "not in use");
    std::filesystem::create_directory_symlink(folder, root / "link");
    run(folder, Program::Editor);
    // The program was started by its real path but is found through the link as well. The version
    // shown is the last name of the path asked about, here "link".
    EXPECT_EQ(inUse(root / "link"), "Korvel link is in use.\nClose Korvel Editor.");
}
