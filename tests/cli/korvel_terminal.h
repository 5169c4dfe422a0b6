// korvel run as from a shell on a terminal: a new session whose controlling terminal is a
// pseudo-terminal on all three standard streams, korvel's group in its foreground.
#pragma once

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel::testing {

struct TerminalRun {
    int exitCode = -1;
    std::string shown;  // everything written to the terminal, with its line endings
};

inline TerminalRun runOnTerminal(const std::filesystem::path& korvel, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& cwd) {
    std::vector<std::string> argv{korvel.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    TerminalRun run;
    if (child < 0) return run;
    // The master reads fail with EIO once every program on the terminal has ended.
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            run.shown.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace korvel::testing
