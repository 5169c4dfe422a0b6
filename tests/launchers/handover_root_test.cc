// The built korvel and KorvelMcp of two hub versions side by side under one root: an agent's
// session moves to the newer server when current.txt names it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/hub.h"
#include "tests/launchers/install_root.h"
#include "tests/support/engine_folder.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

// One step above InstallRoot's kVersion, 0.4.7, so naming it in current.txt is an update.
constexpr const char* kNext = "0.4.8";

// The pid behind a pidfd of this process.
int pidOf(int pidfd) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(pidfd));
    // The file is read word by word and the key must match in full, so a longer key such as
    // "NSpid:" is passed over.
    for (std::string key; info >> key;) {
        if (key == "Pid:") {
            int pid = 0;
            info >> pid;
            return pid;
        }
    }
    return -1;
}

// The process's children that run the named program: pid and file.
std::vector<std::pair<int, fs::path>> childrenRunning(int pid, const char* program) {
    // The kernel lists children per thread. This path names the main thread, so a child started
    // from another thread would not appear.
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    std::ifstream children(task);
    std::vector<std::pair<int, fs::path>> programs;
    for (int child = 0; children >> child;) {
        // The exe link gives the full path of the running file, which tells the two version
        // folders apart when the program name is the same. read_symlink throws if the child has
        // ended in the meantime.
        const fs::path file = fs::read_symlink("/proc/" + std::to_string(child) + "/exe");
        if (file.filename() == program) programs.emplace_back(child, file);
    }
    return programs;
}

// Both version folders get built korvel and KorvelMcp programs, while KorvelHub stays the fake in
// each. The engine's backend is a fake too, and it is registered in a storage folder that the
// child processes find through the environment.
class HandoverThroughTheRoot : public InstallRoot {
protected:
    void SetUp() override {
        InstallRoot::SetUp();
        const fs::path next = install() / "versions" / kNext;
        for (const char* program : {"korvel", "KorvelMcp"}) {
            // InstallRoot::SetUp has already put fakes under these names; copyProgram overwrites
            // them.
            copyProgram(fs::path(KORVEL_PROGRAMS_DIR) / program, versionFolder() / program);
            copyProgram(fs::path(KORVEL_TOOLS_DIR) / (std::string("hub-") + kNext) / program, next / program);
        }
        copyProgram(hubTool(), next / "KorvelHub");
        writeText(next / "KorvelHub.json", Json{{"version", kNext}}.dump());
        ::setenv("KORVEL_HUB_HOME", (root / "storage").c_str(), 1);
        engine = root / "engines" / "1.4.0";
        makeRunnableEngine(
            engine, "1.4.0",
            Json{{"KorvelWorkspace", {{"hello", {{"protocol", 1}, {"tools", tools()}, {"version", "1.4.0"}}}}},
                 {"log", (root / "engine-runs.log").string()}});
        // Uses the same folder as KORVEL_HUB_HOME, so the programs started later see this engine
        // as the default. The Hub is gone again when SetUp returns, before anything is launched.
        hub::Hub hub(fs::path(KORVEL_PROGRAMS_DIR), root / "storage");
        hub.registerRuntime(engine);
        hub.setDefault(engine);
    }
    void TearDown() override {
        ::unsetenv("KORVEL_HUB_HOME");
        InstallRoot::TearDown();
    }

    static Json tools() {
        return Json::Array{Json{{"annotations", {{"readOnlyHint", true}}},
                                {"inputSchema", {{"type", "object"}}},
                                {"name", "project_info"}}};
    }

    fs::path engine;
};

TEST_F(HandoverThroughTheRoot, TheNextLineAfterAnUpdateIsServedByTheNewVersion) {
    const LaunchCommand command{install() / "korvel", root, {"mcp"}};
    platform::Handle output;
    platform::Handle feed;
    platform::Handle process = launchProcess(command, false, &output, CaptureStream::Output, {}, &feed, nullptr);
    // This process lives through the whole test, so its children can be compared under one pid
    // before and after the update.
    const int adapter = pidOf(process.get());
    // Sends a request and skips notifications up to its reply.
    const auto ask = [&](const Json& request) {
        platform::writeAll(feed, request.dump() + "\n");
        for (;;) {
            Json reply = Json::parse(readLine(output.get()));
            // Notifications carry no id in JSON-RPC, so the first message with one is the reply.
            // This holds because the test never has two requests open at once.
            if (reply.contains("id")) return reply;
        }
    };
    const auto call = [](int id, const std::string& method, const Json& params) {
        return Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
    };
    const Json initialized = ask(call(1, "initialize",
                                      {{"protocolVersion", "2025-06-18"},
                                       {"capabilities", Json::Object{}},
                                       {"clientInfo", {{"name", "t"}, {"version", "1"}}}}));
    EXPECT_EQ(initialized.at("result").at("serverInfo").at("version").asString(), kVersion);
    const Json project{{"project", writeProject(root / "Orbit").string()}};
    const Json connected = ask(call(2, "tools/call", {{"arguments", project}, {"name", "workspace_connect"}}));
    EXPECT_EQ(connected.at("result").at("isError"), Json(false)) << connected.dump();
    // Kept for the comparison after the update. The pair includes the pid, so equality means the
    // same process and not a fresh one of the same program.
    const auto backend = childrenRunning(adapter, "KorvelWorkspace");
    ASSERT_EQ(backend.size(), 1u);
    const auto servers = childrenRunning(adapter, "KorvelMcp");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].second, versionFolder() / "KorvelMcp");

    // Nothing but this file tells the adapter of the update; the next request has to bring about
    // the move.
    writeText(install() / "current.txt", kNext);
    // There is no second initialize or workspace_connect, so an answer shows that the new server
    // took over the session with its connection.
    const Json read = ask(call(3, "resources/read", {{"uri", "korvel://workspace/project_info"}}));
    // The fake backend echoes the request it got, so the text shows the call that reached it.
    EXPECT_EQ(read.at("result").at("contents").asArray().at(0).at("text"),
              Json(R"({"request":{"args":{},"op":"call","tool":"project_info"}})"))
        << read.dump();
    const auto next = childrenRunning(adapter, "KorvelMcp");
    // Exactly one server means that the old one has ended and does not run on beside the new one.
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].second, install() / "versions" / kNext / "KorvelMcp");
    EXPECT_EQ(childrenRunning(adapter, "KorvelWorkspace"), backend) << "the backend kept its process";

    // Closing the input ends the session. The empty rest shows that nothing was written after the
    // last reply.
    feed.reset();
    EXPECT_EQ(readAll(output.get()), "");
    EXPECT_EQ(platform::waitExitCode(process.get()), 0);
}

}  // namespace
}  // namespace korvel::testing
