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

// Starts the program, looked up on PATH, with standard output (and with quiet, standard error)
// discarded and standard input read from the file when one is named; throws when it cannot.
inline pid_t spawnChild(std::vector<std::string> words, const std::string& input, bool quiet) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("Cannot start " + words[0] + ".");
    return pid;
}

// A child that cannot start or exits other than with 0 throws.
inline ChildRun runTimedChild(std::vector<std::string> words, const std::string& input = {}) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnChild(words, input, false);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("Cannot wait for " + words[0] + ".");
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(words[0] + " failed.");
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

}  // namespace korvel::bench
