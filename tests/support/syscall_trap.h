// Runs a test program under ptrace so that a test can stop it, or kill it with SIGKILL, exactly
// at the entry of a chosen system call: creating or renaming a path that contains a given text,
// flushing a file system, or locking a file. The kill point is chosen from outside the program.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace korvel::testing {

enum class TrapCall { Create, Rename, SyncFileSystem, Lock };

class TracedProgram {
public:
    TracedProgram(const std::filesystem::path& program, std::vector<std::string> args) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> words = {program.string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(output[1], 1);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        output_ = output[0];
        int status = 0;
        ::waitpid(pid_, &status, 0);  // the stop at exec
        ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    }
    TracedProgram(const TracedProgram&) = delete;
    TracedProgram& operator=(const TracedProgram&) = delete;
    ~TracedProgram() {
        kill();
        ::close(output_);
    }

    // Runs on to the entry of the first matching call and leaves the program stopped there;
    // false when it ended first.
    bool runTo(TrapCall call, const std::string& text = {}) {
        while (pid_ > 0) {
            ::ptrace(PTRACE_SYSCALL, pid_, nullptr, nullptr);
            int status = 0;
            if (::waitpid(pid_, &status, 0) != pid_ || WIFEXITED(status) || WIFSIGNALED(status)) {
                pid_ = -1;
                return false;
            }
            if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
            __ptrace_syscall_info info{};
            ::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, reinterpret_cast<void*>(sizeof info), &info);
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY && matches(call, info.entry.nr, info.entry.args, text))
                return true;
        }
        return false;
    }

    // Kills the program where it stands.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) == pid_ && !WIFEXITED(status) && !WIFSIGNALED(status)) {
            ::ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
        }
        pid_ = -1;
    }

    // Lets the program run to its end untraced; what it wrote on standard output.
    std::string finish() {
        if (pid_ > 0) {
            ::ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return readAll(output_);
    }

private:
    std::string pathAt(std::uint64_t address) const {
        const int memory = ::open(("/proc/" + std::to_string(pid_) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096] = {};
        const ssize_t got = ::pread(memory, buffer, sizeof buffer - 1, static_cast<off_t>(address));
        ::close(memory);
        return got > 0 ? std::string(buffer) : std::string();
    }

    bool matches(TrapCall call, std::uint64_t nr, const std::uint64_t* args, const std::string& text) const {
        switch (call) {
            case TrapCall::Create:
                if (nr == SYS_openat && (args[2] & O_CREAT) != 0)
                    return pathAt(args[1]).find(text) != std::string::npos;
                if (nr == SYS_mkdirat) return pathAt(args[1]).find(text) != std::string::npos;
                if (nr == SYS_mkdir) return pathAt(args[0]).find(text) != std::string::npos;
                return false;
            case TrapCall::Rename:
                if (nr == SYS_renameat2 || nr == SYS_renameat) return pathAt(args[1]).find(text) != std::string::npos;
                if (nr == SYS_rename) return pathAt(args[0]).find(text) != std::string::npos;
                return false;
            case TrapCall::SyncFileSystem:
                return nr == SYS_syncfs;
            case TrapCall::Lock:
                return nr == SYS_flock;
        }
        return false;
    }

    pid_t pid_ = -1;
    int output_ = -1;
};

}  // namespace korvel::testing
