// Stands in for the engine's programs (editor, player, language server, workspace backend) and
// for the hub's own KorvelHub and KorvelMcp. Tests copy it into a folder under the program's
// name; a "fake-engine.json" beside it says, per program name, what a run does: {"log": PATH,
// NAME: {"exit": N, "sleepMs": N, "stdout": TEXT, "stderr": TEXT, "files": {PATH: TEXT},
// "createProject": true, "signal": N, "echoInput": true, "terminal": true,
// "cloud": {"revision": N, "newId": ID},
// "result": TEXT, "stdoutFile": PATH, "childSleepMs": N}}. "stdoutFile" is copied to the output
// after "stdout", for answers that are no text; with "childSleepMs" the run first starts a child
// that sleeps that long and logs {"program", "child": PID}. "result" is written into the file named after "--result", as the editor
// answers a project link. With "cloud" the editor acts on its Cloud command lines as the real one
// would on disk: a checkout writes a project and its marker (of the revision asked for, else
// "revision", default 1), connecting and getting the latest draft write the marker,
// disconnecting removes it.
// Every run appends one JSON line {"program", "args", "cwd"} to the log (by default
// fake-engine.log beside the program); with echoInput the run first reads its whole input,
// writes it to its output and logs it as "input"; with "terminal": true it logs what it shares of
// a terminal as "terminal" (tools/fake_engine/terminal_state.h). KorvelWorkspace run with --stdio
// or --catalog speaks the workspace backend protocol instead (workspace_backend.cc), and KorvelMcp
// run with --hosted-v1 plays a scripted hosted server (hosted_server.cc).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "tools/fake_engine/hosted_server.h"
#include "tools/fake_engine/terminal_state.h"
#include "tools/fake_engine/workspace_backend.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One write with O_APPEND keeps lines of concurrent runs whole.
void appendLine(const fs::path& path, const std::string& line) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// The folder after "--init-project", where the editor would create a new project.
void createProject(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--init-project") {
            fs::path folder = argv[i + 1];
            writeFile(folder / "Game.korvelproj",
                      "korvel-project 3 name " + korvel::Json(folder.filename().string()).dump() + "\n");
        }
    }
}

fs::path markerOf(const fs::path& manifest) { return manifest.parent_path() / ".korvel" / "project.remote.json"; }

void writeMarker(const fs::path& manifest, const std::string& id, std::int64_t revision, const std::string& origin) {
    writeFile(markerOf(manifest), korvel::Json{{"project", id},
                                               {"revision", revision},
                                               {"published", std::int64_t{0}},
                                               {"viewer", false},
                                               {"origin", origin}}
                                      .dump());
}

// The value after `option`, or empty.
std::string optionValue(const std::vector<std::string>& args, const std::string& option) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option) return args[i + 1];
    }
    return {};
}

void actOnCloud(const std::vector<std::string>& args, const korvel::Json& cloud) {
    if (args.size() < 3) return;
    const std::string& command = args[0];
    const std::string origin = optionValue(args, "--origin");
    const std::string asked = optionValue(args, "--revision");
    const std::int64_t revision = asked.empty() ? cloud.getInt("revision", 1) : std::stoll(asked);
    if (command == "--cloud-checkout") {
        const fs::path manifest = fs::path(args[2]) / "Game.korvelproj";
        writeFile(manifest,
                  "korvel-project 3 name " + korvel::Json(fs::path(args[2]).filename().string()).dump() + "\n");
        writeMarker(manifest, args[1], revision, origin);
    } else if (command == "--cloud-connect" || command == "--cloud-pull") {
        writeMarker(args[2], args[1], revision, origin);
    } else if (command == "--cloud-connect-new") {
        writeMarker(args[2], cloud.getString("newId", ""), revision, origin);
    } else if (command == "--cloud-disconnect") {
        fs::remove(markerOf(args[2]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string program = self.filename().string();
    korvel::Json config;
    if (fs::exists(self.parent_path() / "fake-engine.json")) {
        config = korvel::Json::parse(readFile(self.parent_path() / "fake-engine.json"));
    }
    korvel::Json behaviour = config.contains(program) ? config.at(program) : korvel::Json();
    korvel::Json record{{"program", program}, {"cwd", fs::current_path().string()}, {"args", korvel::Json::Array{}}};
    for (int i = 1; i < argc; ++i) record.member("args").push(korvel::Json(std::string(argv[i])));
    if (behaviour.getBool("terminal", false)) record.member("terminal") = terminalState();
    if (behaviour.getBool("echoInput", false)) {
        const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        std::cout << input << std::flush;
        record.member("input") = korvel::Json(input);
    }
    appendLine(config.getString("log", (self.parent_path() / "fake-engine.log").string()), record.dump());
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (program == "KorvelWorkspace" && fake::wantsWorkspaceBackend(args)) {
        return fake::runWorkspaceBackend(args, behaviour, self.parent_path());
    }
    if (program == "KorvelMcp" && !args.empty() && args.front() == "--hosted-v1") {
        return fake::runHostedServer(behaviour, self.parent_path());
    }

    if (behaviour.contains("files")) {
        for (const auto& [path, text] : behaviour.at("files").asObject()) writeFile(path, text.asString());
    }
    if (behaviour.getBool("createProject", false)) createProject(argc, argv);
    if (behaviour.contains("result")) {
        writeFile(optionValue({argv + 1, argv + argc}, "--result"), behaviour.getString("result", ""));
    }
    if (behaviour.contains("cloud")) actOnCloud({argv + 1, argv + argc}, behaviour.at("cloud"));
    if (auto ms = behaviour.getInt("childSleepMs", 0); ms > 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::_exit(0);
        }
        appendLine(config.getString("log", (self.parent_path() / "fake-engine.log").string()),
                   korvel::Json{{"program", program}, {"child", static_cast<std::int64_t>(child)}}.dump());
    }
    std::cout << behaviour.getString("stdout", "");
    if (behaviour.contains("stdoutFile")) std::cout << readFile(behaviour.getString("stdoutFile", ""));
    std::cout << std::flush;
    std::cerr << behaviour.getString("stderr", "") << std::flush;
    if (auto ms = behaviour.getInt("sleepMs", 0); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (auto signal = behaviour.getInt("signal", 0); signal > 0) {
        std::signal(static_cast<int>(signal), SIG_DFL);
        std::raise(static_cast<int>(signal));
    }
    return static_cast<int>(behaviour.getInt("exit", 0));
}
