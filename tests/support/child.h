// Starting test programs as real child processes and collecting their ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace korvel::testing {

inline std::string toolPath(const std::string& name) { return std::string(KORVEL_TOOLS_DIR) + "/" + name; }

// Starts the program with the arguments and returns once it runs (its exec is done); the
// child's standard output goes to outFd when given.
inline pid_t startChild(const std::vector<std::string>& argv, int outFd = -1) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (outFd >= 0) {
            ::dup2(outFd, 1);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(started[1]);
    char ignored = 0;
    while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    return pid;
}

// The exit code, or 128 + the signal that ended the child.
inline int waitChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace korvel::testing
