// Runs the built KorvelMcp as a child process over pipes, against a temporary Hub storage
// folder with fake engines registered in it, and reads its answers line by line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/hub.h"
#include "core/json.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_folder.h"
#include "tests/support/temp_home.h"

namespace korvel {

// Failed comparisons show documents as their text.
inline void PrintTo(const Json& json, std::ostream* out) { *out << json.dump(); }

}  // namespace korvel

namespace korvel::testing {

// One running server: its input to write, its output to read, its exit to wait for.
class McpChild {
public:
    McpChild(const std::vector<std::string>& arguments, const std::filesystem::path& errors,
             const std::filesystem::path& cwd) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> argv{(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "KorvelMcp").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::vector<char*> pointers = argvOf(argv);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::dup2(error, 2);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~McpChild() {
        closeInput();
        closeOutput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    McpChild(const McpChild&) = delete;
    McpChild& operator=(const McpChild&) = delete;

    // Writes the bytes; false when the server no longer reads. A server that ended before
    // reading must fail the write, not end this program: SIGPIPE is held back in this thread
    // while it writes, and one raised meanwhile is taken before the mask is restored.
    bool write(const std::string& bytes) {
        sigset_t pipeSignal, saved;
        ::sigemptyset(&pipeSignal);
        ::sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
        bool written = true;
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(input_, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                written = false;
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
        if (!written) {
            const timespec now{};
            ::sigtimedwait(&pipeSignal, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        return written;
    }
    void send(const std::string& line) { write(line + "\n"); }

    // The next output line, or "<none>" when none came within the time or the output ended.
    std::string readLine(int timeoutMs = 20000) {
        for (;;) {
            if (const std::size_t newline = buffered_.find('\n'); newline != std::string::npos) {
                std::string line = buffered_.substr(0, newline);
                buffered_.erase(0, newline + 1);
                return line;
            }
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, timeoutMs) != 1) return "<none>";
            char piece[65536];
            const ssize_t got = ::read(output_, piece, sizeof piece);
            if (got <= 0) return "<none>";
            buffered_.append(piece, static_cast<std::size_t>(got));
        }
    }

    // Sends the line and reads `count` answer lines.
    std::vector<std::string> exchange(const std::string& line, std::size_t count = 1) {
        send(line);
        std::vector<std::string> lines;
        while (lines.size() < count) lines.push_back(readLine());
        return lines;
    }
    Json request(const std::string& line) { return Json::parse(exchange(line).at(0)); }

    void closeInput() {
        if (input_ >= 0) ::close(std::exchange(input_, -1));
    }
    void closeOutput() {
        if (output_ >= 0) ::close(std::exchange(output_, -1));
    }
    // Everything still to come on the output, until it ends.
    std::string rest() {
        std::string text = std::exchange(buffered_, {});
        char piece[65536];
        for (ssize_t got; (got = ::read(output_, piece, sizeof piece)) > 0;) {
            text.append(piece, static_cast<std::size_t>(got));
        }
        return text;
    }
    // The exit code, 128 + N after signal N.
    int wait() {
        int status = 0;
        rusage usage{};
        ::wait4(std::exchange(pid_, -1), &status, 0, &usage);
        maxResidentKiB = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    long maxResidentKiB = 0;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

struct McpRun {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string errors;
};

class McpServerTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        storage = root / "storage";
        std::filesystem::create_directories(storage);
        ::setenv("KORVEL_HUB_HOME", storage.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KORVEL_HUB_HOME");
        TempHome::TearDown();
    }

    static hub::Hub makeHub(const std::filesystem::path& storage) {
        return hub::Hub(std::filesystem::path(KORVEL_PROGRAMS_DIR), storage);
    }

    // A registered engine whose backend follows `script`; the first added is the default.
    std::filesystem::path addEngine(const std::string& version, const Json& script = Json::Object{}) {
        const std::filesystem::path folder = root / "engines" / version;
        makeRunnableEngine(folder, version,
                           Json{{"log", (root / "engine-runs.log").string()}, {"KorvelWorkspace", script}});
        hub::Hub hub = makeHub(storage);
        hub.registerRuntime(folder);
        if (hub.runtimes().size() == 1) hub.setDefault(folder);
        return folder;
    }

    // The arguments of every backend run so far.
    std::vector<std::vector<std::string>> backendRuns() const {
        std::vector<std::vector<std::string>> found;
        std::istringstream lines(readText(root / "engine-runs.log"));
        for (std::string line; std::getline(lines, line);) {
            const Json run = Json::parse(line);
            std::vector<std::string> args;
            for (const Json& arg : run.at("args").asArray()) args.push_back(arg.asString());
            found.push_back(args);
        }
        return found;
    }
    std::size_t runsWith(const std::string& mode) const {
        std::size_t count = 0;
        for (const auto& args : backendRuns()) count += !args.empty() && args[0] == mode;
        return count;
    }

    std::unique_ptr<McpChild> start(const std::vector<std::string>& arguments = {}) const {
        return std::make_unique<McpChild>(arguments, root / "server.err", root);
    }

    // Feeds the whole input, then reads every line until the server exits.
    McpRun serve(const std::vector<std::string>& arguments, const std::string& input) const {
        McpChild child(arguments, root / "server.err", root);
        std::thread writer([&] {
            child.write(input);
            child.closeInput();
        });
        const std::string output = child.rest();
        writer.join();
        McpRun run{child.wait(), {}, readText(root / "server.err")};
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
        return run;
    }

    static std::string initializeLine(int id = 0) {
        return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
               R"(,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
    }
    static std::string callLine(int id, const std::string& tool, const Json& arguments = Json::Object{}) {
        return Json{{"id", id},
                    {"jsonrpc", "2.0"},
                    {"method", "tools/call"},
                    {"params", {{"arguments", arguments}, {"name", tool}}}}
            .dump();
    }
    static std::string methodLine(int id, const std::string& method, const Json& params = Json::Object{}) {
        return Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump();
    }

    std::filesystem::path storage;
};

}  // namespace korvel::testing
