// A program folder for korvel tests: the built korvel copied beside the stand-in KorvelHub and
// KorvelMcp, in a temporary home with its own Hub storage folder, and korvel run from it as a
// child process with given input, its output and errors collected.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "tests/runtimes/integration_home.h"

namespace korvel::testing {

// Where korvel's standard output goes: the collected file, or an end that takes no output.
enum class OutputEnd { Collected, FullDevice, Closed, GoneReader };

struct KorvelRun {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

class KorvelFolder : public IntegrationHome {
protected:
    void SetUp() override {
        IntegrationHome::SetUp();
        program = root / "program";
        std::filesystem::create_directories(program);
        copyProgram(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "korvel");
        for (const char* name : {"KorvelHub", "KorvelMcp"})
            copyProgram(std::filesystem::path(KORVEL_TOOLS_DIR) / "hub" / name);
        storage = root / "storage";
        ::setenv("KORVEL_HUB_HOME", storage.c_str(), 1);
    }

    void TearDown() override {
        ::unsetenv("KORVEL_HUB_HOME");
        IntegrationHome::TearDown();
    }

    void copyProgram(const std::filesystem::path& from) const {
        std::filesystem::copy_file(from, program / from.filename(), std::filesystem::copy_options::overwrite_existing);
    }

    // What the stand-in programs do, by program name (see tools/fake_engine).
    void behave(const Json& behaviour) const { writeText(program / "fake-engine.json", behaviour.dump()); }

    // The runs of the stand-ins so far, one JSON object each.
    std::vector<Json> runs() const {
        std::vector<Json> found;
        const std::string log = readText(program / "fake-engine.log");
        for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
            found.push_back(Json::parse(log.substr(at, end - at)));
        }
        return found;
    }

    // Runs korvel in `cwd` (default: root) with the environment of this test.
    KorvelRun run(const std::vector<std::string>& arguments, const std::string& input = {},
                  std::filesystem::path cwd = {}) const {
        writeText(root / "run.in", input);
        return start(arguments, cwd.empty() ? root : cwd, root / "run.in");
    }

    // Runs korvel in root with standard input read from the file (or device) `in`.
    KorvelRun runFrom(const std::filesystem::path& in, const std::vector<std::string>& arguments) const {
        return start(arguments, root, in);
    }

    // Runs korvel in root without input, its standard output put on `end` (nothing is collected
    // there but for Collected).
    KorvelRun runOutputTo(OutputEnd end, const std::vector<std::string>& arguments) const {
        writeText(root / "run.in", "");
        return start(arguments, root, root / "run.in", end);
    }

    // Runs korvel in root with standard input and standard error as this process has them (say,
    // a terminal the test put there); only standard output is collected.
    KorvelRun runOnConsole(const std::vector<std::string>& arguments) const { return start(arguments, root, {}); }

    std::filesystem::path program;
    std::filesystem::path storage;

private:
    // Without `in`, standard input and standard error are this process's own.
    KorvelRun start(const std::vector<std::string>& arguments, const std::filesystem::path& cwd,
                    const std::filesystem::path& in, OutputEnd end = OutputEnd::Collected) const {
        const bool ownInputAndErrors = !in.empty();
        const std::filesystem::path out = root / "run.out", err = root / "run.err";
        std::vector<std::string> argv{(program / "korvel").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        // A pipe whose read end is gone before korvel starts.
        int gonePipe[2] = {-1, -1};
        if (end == OutputEnd::GoneReader && (::pipe2(gonePipe, O_CLOEXEC) != 0 || ::close(gonePipe[0]) != 0)) {
            return {};
        }
        writeText(out, "");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            switch (end) {
                case OutputEnd::Collected: ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
                case OutputEnd::FullDevice: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
                case OutputEnd::Closed: ::close(1); break;
                case OutputEnd::GoneReader: ::dup2(gonePipe[1], 1); break;
            }
            if (ownInputAndErrors) {
                ::dup2(::open(in.c_str(), O_RDONLY), 0);
                ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            }
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
        if (gonePipe[1] >= 0) ::close(gonePipe[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readText(out),
                ownInputAndErrors ? readText(err) : std::string()};
    }
};

}  // namespace korvel::testing
