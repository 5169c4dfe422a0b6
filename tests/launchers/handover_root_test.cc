// The built korvel and KorvelMcp of two hub versions side by side under one root: an agent's
// session moves to the newer server when current.txt names it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/launchers/install_root.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNext = "0.4.8";

// The pid behind a pidfd of this process.
int pidOf(int pidfd) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(pidfd));
    for (std::string key; info >> key;) {
        if (key == "Pid:") {
            int pid = 0;
            info >> pid;
            return pid;
        }
    }
    return -1;
}

// The hosted servers the process runs as children, by their file.
std::vector<fs::path> hostedServers(int pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    std::ifstream children(task);
    std::vector<fs::path> programs;
    for (int child = 0; children >> child;) {
        const fs::path program = fs::read_symlink("/proc/" + std::to_string(child) + "/exe");
        if (program.filename() == "KorvelMcp") programs.push_back(program);
    }
    return programs;
}

class HandoverThroughTheRoot : public InstallRoot {
protected:
    void SetUp() override {
        InstallRoot::SetUp();
        const fs::path next = install() / "versions" / kNext;
        for (const char* program : {"korvel", "KorvelMcp"}) {
            copyProgram(fs::path(KORVEL_PROGRAMS_DIR) / program, versionFolder() / program);
            copyProgram(fs::path(KORVEL_TOOLS_DIR) / (std::string("hub-") + kNext) / program, next / program);
        }
        copyProgram(hubTool(), next / "KorvelHub");
        writeText(next / "KorvelHub.json", Json{{"version", kNext}}.dump());
    }
};

TEST_F(HandoverThroughTheRoot, TheNextLineAfterAnUpdateIsServedByTheNewVersion) {
    const LaunchCommand command{install() / "korvel", root, {"mcp"}};
    platform::Handle output;
    platform::Handle feed;
    platform::Handle process = launchProcess(command, false, &output, CaptureStream::Output, {}, &feed, nullptr);
    const int adapter = pidOf(process.get());
    const auto ask = [&](const std::string& line) {
        platform::writeAll(feed, line + "\n");
        return Json::parse(readLine(output.get()));
    };
    const Json initialized =
        ask(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
            R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})");
    EXPECT_EQ(initialized.at("result").at("serverInfo").at("version").asString(), kVersion);
    EXPECT_EQ(hostedServers(adapter), std::vector<fs::path>{versionFolder() / "KorvelMcp"});

    writeText(install() / "current.txt", kNext);
    const Json pong = ask(R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    EXPECT_EQ(pong.at("id").asInt(), 2);
    EXPECT_TRUE(pong.contains("result")) << pong.dump();
    EXPECT_EQ(hostedServers(adapter), std::vector<fs::path>{install() / "versions" / kNext / "KorvelMcp"});

    feed.reset();
    EXPECT_EQ(readAll(output.get()), "");
    EXPECT_EQ(platform::waitExitCode(process.get()), 0);
}

}  // namespace
}  // namespace korvel::testing
