// One child process run to its exit with standard output discarded (and standard input read
// from a file when one is named): its wall time from the spawn to the reap, and its peak
// resident memory as the kernel counted it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace korvel::bench {

struct ChildRun {
    double seconds = 0;
    long peakKiB = 0;
};

// The program is looked up on PATH; a child that cannot start or exits other than with 0 throws.
inline ChildRun runTimedChild(std::vector<std::string> words, const std::string& input = {}) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("Cannot start " + words[0] + ".");
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("Cannot wait for " + words[0] + ".");
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(words[0] + " failed.");
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

}  // namespace korvel::bench
