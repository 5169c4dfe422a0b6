// Helpers for tests that start the fake programs built from tools/.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel::testing {

inline std::filesystem::path toolPath(const char* name) { return std::filesystem::path(KORVEL_TOOLS_DIR) / name; }

// The argument vector for exec: pointers into the words, then null.
inline std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads up to the next newline (left out), blocking.
inline std::string readLine(int descriptor) {
    std::string line;
    char byte;
    while (read(descriptor, &byte, 1) == 1 && byte != '\n') line += byte;
    return line;
}

// Reads until the end of the pipe, blocking.
inline std::string readAll(int descriptor) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// True when this process has no child at all, running or ended and not yet collected.
inline bool hasNoChildren() {
    siginfo_t info{};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

// A pidfd on any process, to watch it end; -1 when it is gone already.
inline int watchProcess(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Puts `replacement` on descriptor `target` until destroyed.
class DescriptorSwap {
public:
    DescriptorSwap(int target, int replacement)
        : target_(target), saved_((std::fflush(nullptr), fcntl(target, F_DUPFD_CLOEXEC, 3))) {
        if (replacement < 0) {
            close(target);
        } else {
            dup2(replacement, target);
        }
    }
    ~DescriptorSwap() {
        std::fflush(nullptr);
        dup2(saved_, target_);
        close(saved_);
    }
    DescriptorSwap(const DescriptorSwap&) = delete;
    DescriptorSwap& operator=(const DescriptorSwap&) = delete;

private:
    int target_;
    int saved_;
};

}  // namespace korvel::testing
