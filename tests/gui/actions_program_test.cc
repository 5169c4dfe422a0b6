// The built KorvelHub answering Ctrl+O and Ctrl+N through the fake picker: a picked manifest
// opens in the fake editor, a taken folder name creates nothing and says so.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "tests/gui/hub_program.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

using namespace std::chrono_literals;

// Runs the built hub as a process of its own and works on it from outside: xdotool finds the
// window and sends the keys, the fake picker gives an answer prepared beforehand, and the outcome
// is read from files. Engine, picker answer and environment are therefore set before HubProcess
// starts. The waits for the window, the picker and the editor's log poll for up to 60 seconds, and
// the assertions after them print the hub's error output.
class ActionsProgramTest : public HubProgramTest {
protected:
    // The hub's visible window, once it is mapped.
    std::string windowId() {
        std::string id;
        for (auto end = std::chrono::steady_clock::now() + 60s; id.empty() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(100ms);
            id = displayOutput("xdotool search --onlyvisible --name '^Korvel Hub$'");
        }
        // xdotool prints one ID per line and the first is taken. Without a newline find() gives
        // npos and the whole text is kept; after a timeout the result is empty.
        return id.substr(0, id.find('\n'));
    }

    // Presses the keys in the focused window until the picker is asked once; keys sent before the
    // first frame are not read.
    bool pressUntilPicked(const std::string& id, const std::string& keys) {
        for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
            displayOutput("xdotool windowfocus --sync " + id + " key --clearmodifiers " + keys);
            // Polls for 20 times 100 ms, about two seconds, before the keys are sent again, so a
            // slow picker is not asked twice at once.
            for (int i = 0; i < 20; ++i) {
                if (!zenity->calls().empty()) return true;
                std::this_thread::sleep_for(100ms);
            }
        }
        return false;
    }
};

TEST_F(ActionsProgramTest, CtrlOOpensThePickedProjectInTheEditor) {
    const std::filesystem::path engine = root / "engines" / "1.2.0";
    korvel::testing::makeRunnableEngine(engine, "1.2.0");
    // The temporary Hub writes the engine to storage and is destroyed at the end of this
    // statement, before the hub process starts.
    Hub(root / "program", storage).registerRuntime(engine);
    const std::filesystem::path manifest = korvel::testing::writeProject(root / "Orbit", "Orbit");
    zenity->answers({{0, manifest.string() + "\n"}});
    HubProcess hub({}, root / "hub.err", false);
    const std::string id = windowId();
    ASSERT_FALSE(id.empty()) << readText(root / "hub.err");
    ASSERT_TRUE(pressUntilPicked(id, "ctrl+o")) << readText(root / "hub.err");
    const std::filesystem::path log = engine / "fake-engine.log";
    for (auto end = std::chrono::steady_clock::now() + 60s;
         !std::filesystem::exists(log) && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
    }
    const std::vector<korvel::testing::EditorRun> runs = korvel::testing::editorRuns(log);
    ASSERT_FALSE(runs.empty()) << readText(root / "hub.err");
    EXPECT_EQ(runs[0].second, (std::vector<std::string>{"--project", manifest.string()}));
    // An exit code of 0 shows that the hub handles SIGTERM and ends in order; a process killed by
    // the signal would not return it.
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.wait(), 0) << readText(root / "hub.err");
}

TEST_F(ActionsProgramTest, CtrlNOnATakenNameCreatesNothingAndSaysSo) {
    const std::filesystem::path engine = root / "engines" / "1.2.0";
    korvel::testing::makeRunnableEngine(engine, "1.2.0", korvel::Json{{"KorvelEditor", korvel::Json{{"createProject", true}}}});
    Hub(root / "program", storage).registerRuntime(engine);
    // Left empty on purpose, so that anything created in it would show in the is_empty check at
    // the end.
    std::filesystem::create_directories(root / "Taken");
    zenity->answers({{0, (root / "Taken").string() + "\n"}});
    const std::filesystem::path dump = root / "texts.json";
    ::setenv("KORVEL_HUB_TEXT_DUMP", dump.c_str(), 1);
    // The dump path has to be in the environment by now, because a child process gets its copy
    // when it starts.
    HubProcess hub({}, root / "hub.err", false);
    const std::string id = windowId();
    ASSERT_FALSE(id.empty()) << readText(root / "hub.err");
    ASSERT_TRUE(pressUntilPicked(id, "ctrl+n")) << readText(root / "hub.err");
    // Moving the pointer over the window makes the frames that follow draw the status.
    displayOutput("xdotool mousemove --window " + id + " 600 400 mousemove --window " + id + " 610 410");
    // Gives the hub time to draw the message before it is stopped; the dump is read only after the
    // process has ended.
    std::this_thread::sleep_for(1000ms);
    hub.signal(SIGTERM);
    ASSERT_EQ(hub.wait(), 0) << readText(root / "hub.err");
    EXPECT_NE(readText(dump).find("That name is taken. Choose a new folder name."), std::string::npos)
        << readText(dump);
    EXPECT_TRUE(std::filesystem::is_empty(root / "Taken"));
    EXPECT_FALSE(std::filesystem::exists(engine / "fake-engine.log"));
}

}  // namespace
}  // namespace hub::testing
