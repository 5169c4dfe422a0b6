// A second taker of a lock whose file is removed or replaced while it is being taken: the
// lock_taker tool opens the lock file and is stopped just before it locks it; the file is then
// removed or replaced, and this process holds the file that the path names now. What the taker
// says afterwards shows whether it took a lock alongside ours.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/syscall_trap.h"

namespace korvel::testing {

enum class LockFileChange { Removed, Replaced };

// Removes the lock file, or puts a new empty file in its place, as another program might.
inline void changeLockFile(const std::filesystem::path& lockPath, LockFileChange change) {
    if (change == LockFileChange::Removed) {
        std::filesystem::remove(lockPath);
    } else {
        std::filesystem::path replacement = lockPath;
        replacement += ".new";
        std::ofstream{replacement};
        std::filesystem::rename(replacement, lockPath);
    }
}

inline std::string takeWhileChanged(const std::filesystem::path& lockPath, LockFileChange change,
                                    std::vector<std::string> takerArguments) {
    TracedProgram taker(toolPath("lock_taker"), std::move(takerArguments));
    if (!taker.runTo(TrapCall::Lock)) return "ended before locking";
    changeLockFile(lockPath, change);
    const int ours = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool held = ours >= 0 && ::flock(ours, LOCK_EX | LOCK_NB) == 0;
    std::string said = held ? taker.finish() : "not held here";
    if (ours >= 0) ::close(ours);
    if (!said.empty() && said.back() == '\n') said.pop_back();
    return said;
}

}  // namespace korvel::testing
